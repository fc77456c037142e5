import QtQuick
import Pomarel.Ui
import Pomarel.User

// "流量记录": one panel per day with its total; opened, the day's records with time, amount and node.
Rectangle {
    id: view
    required property FlowRecordsStore store
    color: Ui.theme.pageBackground
    Component.onCompleted: store.viewBuilt()

    AppBar {
        id: bar
        anchors { top: parent.top; left: parent.left; right: parent.right }
        title: "流量记录"
        onBackClicked: view.store.back()
    }

    Item {
        id: area
        anchors { top: bar.bottom; topMargin: 10; left: parent.left; right: parent.right; bottom: hint.top
                  leftMargin: 10; rightMargin: 10; bottomMargin: 10 }

        CenterLoading {
            anchors.centerIn: parent
            visible: view.store.body === "loading"
        }
        CenterButtonReload {
            objectName: "reloadButton"
            anchors.centerIn: parent
            visible: view.store.body === "empty"
            text: "暂无数据"
            onClicked: view.store.reload()
        }
        Rectangle {
            anchors.fill: parent
            visible: view.store.body === "list"
            radius: 12
            color: Ui.theme.card
            clip: true
            Flickable {
                anchors.fill: parent
                contentHeight: days.height
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: days
                    width: parent.width
                    Repeater {
                        model: view.store.days
                        Column {
                            id: day
                            required property var modelData
                            required property int index
                            objectName: "day_" + index
                            width: days.width
                            Item {
                                width: parent.width
                                height: 52
                                PressArea {
                                    anchors.fill: parent
                                    name: day.modelData.dateText + ", " + day.modelData.totalText
                                    onClicked: view.store.toggle(day.index)
                                }
                                Text {
                                    anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
                                    text: day.modelData.dateText
                                    textFormat: Text.PlainText
                                    color: Ui.theme.normalText
                                    font.pixelSize: 15
                                    font.weight: Font.Medium
                                }
                                Row {
                                    anchors { right: chevron.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
                                    spacing: 30
                                    Text {
                                        objectName: "dayTotal"
                                        text: day.modelData.totalText
                                        color: "#F79900"
                                        font.pixelSize: day.modelData.totalEmphasised ? 15 : 14
                                        font.weight: day.modelData.totalEmphasised ? Font.Medium : Font.Normal
                                    }
                                    Text {
                                        text: day.modelData.countText
                                        color: "#A6A6A6"
                                        font.pixelSize: 13
                                    }
                                }
                                Icon {
                                    id: chevron
                                    anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                                    name: "expand_more"
                                    size: 22
                                    color: Ui.theme.mutedText
                                    rotation: day.modelData.expanded ? 180 : 0
                                    Behavior on rotation { NumberAnimation { duration: 200 } }
                                }
                            }
                            Column {
                                visible: day.modelData.expanded
                                x: 15
                                width: parent.width - 30
                                bottomPadding: 22
                                Repeater {
                                    model: day.modelData.records
                                    Item {
                                        required property var modelData
                                        width: parent.width
                                        height: 26
                                        Text {
                                            anchors { left: parent.left; leftMargin: 5; verticalCenter: parent.verticalCenter }
                                            text: modelData.time
                                            textFormat: Text.PlainText
                                            color: Ui.theme.dark ? "#BDBDBD" : "#424242"
                                            font.pixelSize: 13
                                        }
                                        Text {
                                            anchors.centerIn: parent
                                            text: modelData.amountText
                                            color: "#F79900"
                                            font.pixelSize: 13
                                            font.weight: modelData.amountEmphasised ? Font.Medium : Font.Normal
                                        }
                                        Text {
                                            anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
                                            text: modelData.node
                                            textFormat: Text.PlainText
                                            color: Ui.theme.dark ? "#BDBDBD" : "#424242"
                                            font.pixelSize: 13
                                        }
                                    }
                                }
                            }
                            Rectangle {
                                width: parent.width
                                height: 1
                                color: Ui.theme.divider
                            }
                        }
                    }
                }
            }
        }
    }

    InformationTextBox {
        id: hint
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 10; rightMargin: 10; bottomMargin: 20 }
        text: view.store.hintText
        style: "ORANGE"
    }
}
