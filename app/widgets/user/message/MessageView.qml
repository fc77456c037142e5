import QtQuick
import QtQuick.Controls.Basic
import Pomarel.Ui
import Pomarel.User

// "消息": the unread filter, then the messages twenty at a time; a press marks one read and opens it.
Rectangle {
    id: view
    required property MessageStore store
    color: Ui.theme.pageBackground
    Component.onCompleted: store.viewBuilt()

    AppBar {
        id: bar
        anchors { top: parent.top; left: parent.left; right: parent.right }
        title: "消息"
        onBackClicked: view.store.back()
        TextAction {
            objectName: "allReadButton"
            text: view.store.allReadText
            enabled: view.store.allReadEnabled
            onClicked: view.store.setAllRead()
        }
    }

    Rectangle {
        id: header
        anchors { top: bar.bottom; left: parent.left; right: parent.right; margins: 10 }
        height: 48
        radius: 12
        color: Ui.theme.card
        Text {
            anchors { left: parent.left; leftMargin: 15; verticalCenter: parent.verticalCenter }
            text: "仅显示未读消息"
            color: Ui.theme.normalText
            font.pixelSize: 14
        }
        ToggleSwitch {
            objectName: "unreadSwitch"
            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            scale: 0.9
            checked: view.store.onlyShowUnread
            Accessible.name: "仅显示未读消息"
            onToggled: view.store.setOnlyShowUnread(checked)
        }
    }

    PagedListArea {
        anchors { top: header.bottom; topMargin: 10; left: parent.left; right: parent.right; bottom: parent.bottom
                  leftMargin: 10; rightMargin: 10; bottomMargin: 10 }
        store: view.store

        delegate: CornerBox {
            id: row
            required property var model
            objectName: "message_" + model.index
            width: ListView.view.width
            height: column.implicitHeight + 40
            color: area.pressed ? Ui.theme.highlight : Ui.theme.card
            corners: Ui.listItemRadii(model.index, model.isUiLast)

            PressArea {
                id: area
                anchors.fill: parent
                role: Accessible.ListItem
                name: row.model.title + ", " + row.model.timeText
                onClicked: view.store.pressRow(row.model.index)
                onPressAndHold: mouse => { if (row.model.showDetail) copyMenu.popup(area, mouse.x, mouse.y) }
            }
            CopyMenu {
                id: copyMenu
                onCopied: view.store.copyContent(row.model.index)
            }
            Column {
                id: column
                x: 15
                y: 20
                width: parent.width - 30
                spacing: 3
                Item {
                    width: parent.width
                    height: Math.max(title.implicitHeight, time.implicitHeight)
                    Text {
                        id: title
                        anchors.left: parent.left
                        width: parent.width - time.width - 4
                        text: row.model.title
                        textFormat: Text.PlainText
                        color: Ui.theme.normalText
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 11
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        id: time
                        anchors.right: parent.right
                        rightPadding: 10
                        topPadding: 2
                        leftPadding: 5
                        text: row.model.timeText
                        textFormat: Text.PlainText
                        color: "#636363"
                        font.pixelSize: 12
                        Rectangle {
                            objectName: "unreadDot"
                            visible: !row.model.isRead
                            anchors { right: parent.right; top: parent.top }
                            width: 7
                            height: 7
                            radius: 4
                            color: "#F44336"
                        }
                    }
                }
                Text {
                    width: parent.width
                    text: row.model.content
                    textFormat: Text.PlainText
                    color: Ui.theme.dark ? "#A0A0A0" : "#636363"
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: row.model.showDetail ? 199 : 2
                }
            }
            Rectangle {
                visible: !row.model.isUiLast
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: Ui.theme.divider
            }
        }
    }
}
