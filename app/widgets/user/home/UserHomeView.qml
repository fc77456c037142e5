import QtQuick
import QtQuick.Controls.Basic
import Pomarel.Ui
import Pomarel.Store
import Pomarel.User

// "我的": the account card, the menu cards the service switches, the bell; pull down to refresh.
Rectangle {
    id: view
    required property UserHomeStore store
    color: Ui.theme.pageBackground
    Component.onCompleted: store.viewBuilt()

    AppBar {
        id: bar
        anchors { top: parent.top; left: parent.left; right: parent.right }
        title: "我的"
        showBack: false
        Item {
            objectName: "bell"
            visible: view.store.bellVisible
            width: 40
            height: 40
            Icon {
                anchors.centerIn: parent
                name: "notifications"
                size: 24
                color: Ui.theme.appBarForeground
            }
            Rectangle {
                objectName: "badge"
                visible: view.store.badgeText !== ""
                anchors { top: parent.top; right: parent.right; topMargin: 2; rightMargin: 2 }
                width: Math.max(16, badgeLabel.implicitWidth + 6)
                height: 16
                radius: 8
                color: "#F44336"
                Text {
                    id: badgeLabel
                    objectName: "badgeText"
                    anchors.centerIn: parent
                    text: view.store.badgeText
                    color: "white"
                    font.pixelSize: text.length > 2 ? 8 : 10
                }
            }
            PressArea {
                anchors.fill: parent
                name: view.store.badgeText !== "" ? "消息, " + view.store.badgeText + " 条未读" : "消息"
                cursorShape: Qt.PointingHandCursor
                onClicked: view.store.pressBell()
            }
        }
    }

    PullToRefreshListView {
        id: list
        objectName: "userHomeList"
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        serverTime: view.store.serverTime
        model: 1
        onRefreshRequested: view.store.pullToRefresh()
        property int refreshEnds: view.store.refreshEnds
        onRefreshEndsChanged: list.endRefresh(false)

        delegate: Column {
            id: body
            x: 10
            width: list.width - 20
            topPadding: 11
            bottomPadding: 50
            spacing: 10

            // The service did not answer: say so, with the way to ask again.
            Rectangle {
                objectName: "serviceUnreachable"
                visible: view.store.serviceUnreachable
                width: body.width
                height: unreachable.height
                radius: 12
                color: Ui.theme.card
                Column {
                    id: unreachable
                    width: parent.width
                    topPadding: 18
                    bottomPadding: 14
                    spacing: 8
                    Icon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "cloud_off"
                        size: 36
                        color: "#F79900"
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: "无法连接服务器"
                        color: Ui.theme.normalText
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                    Text {
                        width: parent.width - 40
                        anchors.horizontalCenter: parent.horizontalCenter
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: "请检查网络连接，然后点击重试"
                        color: Ui.theme.mutedText
                        font.pixelSize: 13
                    }
                    CenterButtonReload {
                        objectName: "retryServiceButton"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(parent.width - 40, 200)
                        text: "点击重试"
                        onClicked: view.store.pullToRefresh()
                    }
                }
            }

            // The account card, the same one the store shows.
            Loader {
                objectName: "userCardSlot"
                active: view.store.signedIn
                visible: active
                width: body.width
                sourceComponent: UserInfoCard { card: view.store.userInfo }
            }

            Repeater {
                model: view.store.cards
                Rectangle {
                    id: card
                    required property var modelData
                    objectName: "card_" + modelData.key
                    width: body.width
                    height: rows.height
                    radius: 12
                    color: Ui.theme.card
                    clip: true
                    Column {
                        id: rows
                        width: parent.width
                        Repeater {
                            model: card.modelData.rows
                            UserMenuRow {
                                required property var modelData
                                required property int index
                                width: rows.width
                                row: modelData
                                hairline: index < card.modelData.rows.length - 1
                                onPressed: view.store.pressRow(modelData)
                            }
                        }
                    }
                }
            }

            Rectangle {
                width: body.width
                height: 48
                radius: 12
                color: Ui.theme.card
                Icon {
                    id: modeIcon
                    anchors { left: parent.left; leftMargin: 18; verticalCenter: parent.verticalCenter }
                    name: view.store.dark ? "dark_mode" : "light_mode"
                    size: 18
                    color: "#F79900"
                }
                Text {
                    anchors { left: modeIcon.right; leftMargin: 18; verticalCenter: parent.verticalCenter }
                    text: "深色模式"
                    color: Ui.theme.normalText
                    font.pixelSize: 14
                    font.weight: Font.Medium
                }
                ToggleSwitch {
                    objectName: "darkSwitch"
                    anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    checked: view.store.dark
                    Accessible.name: "深色模式"
                    onToggled: view.store.toggleTheme()
                }
            }

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: view.store.versionText
                color: Ui.theme.mutedText
                font.pixelSize: 12
            }
        }
    }
}
