import QtQuick
import Pomarel.Ui

// "客户端订阅": the known clients by platform, each with its link and, where it has one, a one-key
// import and a tutorial.
Rectangle {
    id: view
    required property var store
    color: Ui.theme.pageBackground
    Component.onCompleted: store.viewBuilt()

    AppBar {
        id: bar
        anchors { top: parent.top; left: parent.left; right: parent.right }
        title: "客户端订阅"
        onBackClicked: view.store.back()
    }

    Flickable {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        contentHeight: groups.height + 30
        clip: true

        Column {
            id: groups
            width: parent.width
            Repeater {
                model: view.store.groups
                Column {
                    id: group
                    required property var modelData
                    width: groups.width
                    Text {
                        leftPadding: 16
                        topPadding: 18
                        bottomPadding: 8
                        text: group.modelData.name
                        color: Ui.theme.secondaryTitle
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                    Rectangle {
                        x: 12
                        width: parent.width - 24
                        height: rows.height
                        radius: 12
                        color: Ui.theme.card
                        clip: true
                        Column {
                            id: rows
                            width: parent.width
                            Repeater {
                                model: group.modelData.softwareList
                                Item {
                                    id: entry
                                    required property var modelData
                                    required property int index
                                    readonly property bool hasDoc: modelData.docUrl !== ""
                                    width: rows.width
                                    height: 64
                                    PressArea {
                                        anchors.fill: parent
                                        name: entry.modelData.name + ", 查看教程"
                                        enabled: entry.hasDoc
                                        cursorShape: entry.hasDoc ? Qt.PointingHandCursor : Qt.ArrowCursor
                                        onClicked: view.store.tapTutorial(entry.modelData)
                                    }
                                    Column {
                                        anchors { left: parent.left; leftMargin: 16; right: buttons.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                                        spacing: 4
                                        Row {
                                            spacing: 6
                                            Text {
                                                text: entry.modelData.name
                                                color: Ui.theme.normalText
                                                font.pixelSize: 14
                                                font.weight: Font.DemiBold
                                            }
                                            AutoColorTextTag {
                                                anchors.verticalCenter: parent.verticalCenter
                                                visible: entry.hasDoc
                                                text: "点击查看教程"
                                            }
                                        }
                                        Text {
                                            width: parent.width
                                            text: entry.modelData.describe
                                            color: "#999999"
                                            font.pixelSize: 11
                                            elide: Text.ElideRight
                                        }
                                    }
                                    Row {
                                        id: buttons
                                        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                                        spacing: 6
                                        GradientActionButton {
                                            visible: entry.modelData.install !== ""
                                            width: 68
                                            height: 28
                                            btnFontSize: 11
                                            gradientStyle: "GREEN"
                                            text: "一键导入"
                                            onClicked: view.store.tapOneKeyImport(entry.modelData)
                                        }
                                        GradientActionButton {
                                            width: 68
                                            height: 28
                                            btnFontSize: 11
                                            gradientStyle: "ORANGE"
                                            text: "复制链接"
                                            onClicked: view.store.tapCopyLink(entry.modelData)
                                        }
                                    }
                                    Rectangle {
                                        visible: entry.index < group.modelData.softwareList.length - 1
                                        anchors { left: parent.left; leftMargin: 16; right: parent.right; bottom: parent.bottom }
                                        height: 0.6
                                        color: Ui.theme.divider
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
