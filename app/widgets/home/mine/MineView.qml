import QtQuick
import QtQuick.Controls.Basic
import Pomarel.Ui
import Pomarel.Home

// The "我的" tab: the account card with its plan lines, and the look of the app.
Rectangle {
    id: root
    required property MineStore store
    color: Ui.theme.pageBackground
    Component.onCompleted: store.viewBuilt()

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            x: 16
            width: parent.width - 32
            spacing: 14

            Text {
                topPadding: 24
                text: root.store.title
                color: Ui.theme.largeTitle
                font.pixelSize: 28
                font.weight: Font.Bold
            }

            Rectangle {
                width: parent.width
                height: card.implicitHeight + 32
                radius: 14
                color: Ui.theme.dark ? "#1E1E1E" : "#FFFFFF"
                Column {
                    id: card
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 14
                    Row {
                        spacing: 12
                        Rectangle {
                            width: 52
                            height: 52
                            radius: 26
                            gradient: Gradient {
                                GradientStop { position: 0; color: "#FFDA23" }
                                GradientStop { position: 1; color: "#FFBB33" }
                            }
                            Icon {
                                anchors.centerIn: parent
                                name: "person"
                                size: 30
                                color: "white"
                            }
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            Text {
                                objectName: "accountTitle"
                                width: card.width - 64
                                text: root.store.accountTitle
                                color: Ui.theme.normalText
                                font.pixelSize: 17
                                font.weight: Font.DemiBold
                                elide: Text.ElideRight
                            }
                            Text {
                                text: root.store.accountSubtitle
                                color: Ui.theme.mutedText
                                font.pixelSize: 12
                            }
                        }
                    }
                    Rectangle {
                        width: parent.width
                        height: 1
                        color: Ui.theme.outline
                        visible: root.store.planLines.length > 0
                    }
                    Repeater {
                        model: root.store.planLines
                        Item {
                            required property var modelData
                            width: card.width
                            height: 22
                            Text {
                                anchors.left: parent.left
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.label
                                color: Ui.theme.mutedText
                                font.pixelSize: 13
                            }
                            Text {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(implicitWidth, card.width - 90)
                                text: modelData.value
                                color: Ui.theme.normalText
                                font.pixelSize: 13
                                elide: Text.ElideLeft
                                horizontalAlignment: Text.AlignRight
                            }
                        }
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: menu.height
                radius: 14
                color: Ui.theme.dark ? "#1E1E1E" : "#FFFFFF"
                clip: true
                Column {
                    id: menu
                    width: parent.width
                    Repeater {
                        model: root.store.menuRows
                        Item {
                            required property var modelData
                            required property int index
                            objectName: "menu_" + modelData.route
                            width: menu.width
                            height: 52
                            Rectangle {
                                anchors.fill: parent
                                color: rowArea.pressed ? Ui.theme.highlight : "transparent"
                            }
                            Rectangle {
                                visible: index > 0
                                anchors { top: parent.top; left: parent.left; right: parent.right; leftMargin: 50 }
                                height: 1
                                color: Ui.theme.outline
                            }
                            Icon {
                                id: rowIcon
                                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                                name: modelData.icon
                                size: 22
                                color: "#F79900"
                            }
                            Text {
                                anchors { left: rowIcon.right; leftMargin: 12; verticalCenter: parent.verticalCenter }
                                text: modelData.title
                                color: Ui.theme.normalText
                                font.pixelSize: 15
                            }
                            Text {
                                anchors { right: chevron.left; rightMargin: 4; verticalCenter: parent.verticalCenter }
                                text: modelData.hint
                                color: "#F79900"
                                font.pixelSize: 12
                            }
                            Icon {
                                id: chevron
                                anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                                name: "chevron_right"
                                size: 20
                                color: Ui.theme.mutedText
                            }
                            MouseArea {
                                id: rowArea
                                anchors.fill: parent
                                onClicked: root.store.openMenu(modelData.route)
                            }
                        }
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: 56
                radius: 14
                color: Ui.theme.dark ? "#1E1E1E" : "#FFFFFF"
                Icon {
                    id: modeIcon
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.store.dark ? "dark_mode" : "light_mode"
                    size: 22
                    color: "#F79900"
                }
                Text {
                    anchors.left: modeIcon.right
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: "深色模式"
                    color: Ui.theme.normalText
                    font.pixelSize: 15
                }
                ToggleSwitch {
                    objectName: "darkSwitch"
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    checked: root.store.dark
                    onToggled: root.store.toggleTheme()
                }
            }

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                topPadding: 8
                text: root.store.versionText
                color: Ui.theme.mutedText
                font.pixelSize: 12
            }
        }
    }
}
