import QtQuick
import Pomarel.Ui
import Pomarel.User

// "权益记录": the check-in and invite summary, then the records twenty at a time.
Rectangle {
    id: view
    required property BillStore store
    color: Ui.theme.pageBackground
    Component.onCompleted: store.viewBuilt()

    AppBar {
        id: bar
        anchors { top: parent.top; left: parent.left; right: parent.right }
        title: "权益记录"
        onBackClicked: view.store.back()
        TextAction {
            objectName: "flowRecordsButton"
            visible: view.store.flowRecordsVisible
            text: "流量记录"
            onClicked: view.store.openFlowRecords()
        }
    }

    Rectangle {
        id: summary
        objectName: "billSummary"
        anchors { top: bar.bottom; left: parent.left; right: parent.right; margins: 10 }
        height: 120
        radius: 12
        color: Ui.theme.card
        Row {
            anchors.fill: parent
            anchors.margins: 15
            Repeater {
                // Columns: cells 0–1, 2–3 and 4 (right-aligned).
                model: 3
                Column {
                    id: col
                    required property int index
                    width: (summary.width - 30) / 3
                    spacing: 12
                    Repeater {
                        model: col.index === 2 ? [view.store.summary[4]] : [view.store.summary[col.index * 2], view.store.summary[col.index * 2 + 1]]
                        Column {
                            required property var modelData
                            width: col.width
                            spacing: 4
                            Text {
                                width: parent.width
                                horizontalAlignment: col.index === 2 ? Text.AlignRight : Text.AlignLeft
                                text: modelData ? modelData.label : ""
                                color: Ui.theme.mutedText
                                font.pixelSize: 12
                            }
                            Text {
                                width: parent.width
                                horizontalAlignment: col.index === 2 ? Text.AlignRight : Text.AlignLeft
                                text: modelData ? modelData.value : ""
                                color: Ui.theme.normalText
                                font.pixelSize: 15
                                font.weight: Font.Medium
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
        }
    }

    PagedListArea {
        anchors { top: summary.bottom; topMargin: 10; left: parent.left; right: parent.right; bottom: parent.bottom
                  leftMargin: 10; rightMargin: 10; bottomMargin: 10 }
        store: view.store

        delegate: CornerBox {
            id: row
            required property var model
            objectName: "bill_" + model.index
            width: ListView.view.width
            height: column.implicitHeight + 30
            color: area.pressed ? Ui.theme.highlight : Ui.theme.card
            corners: Ui.listItemRadii(model.index, model.isUiLast)

            PressArea {
                id: area
                anchors.fill: parent
                role: Accessible.ListItem
                name: row.model.title + ", " + row.model.changeText + ", " + row.model.timeText
                onClicked: view.store.pressRow(row.model.index)
            }
            Column {
                id: column
                x: 15
                y: 15
                width: parent.width - 30
                spacing: 6
                Item {
                    width: parent.width
                    height: Math.max(change.implicitHeight, time.implicitHeight)
                    Row {
                        id: titleLine
                        width: parent.width - time.width - 8
                        spacing: 2
                        Text {
                            width: Math.min(implicitWidth, titleLine.width - change.implicitWidth - 2)
                            text: row.model.title
                            textFormat: Text.PlainText
                            color: Ui.theme.normalText
                            font.pixelSize: 14
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Text {
                            id: change
                            text: row.model.changeText
                            textFormat: Text.PlainText
                            color: row.model.changeGained ? "#F69D21" : "#8A8A8A"
                            font.pixelSize: 14
                        }
                    }
                    Text {
                        id: time
                        anchors.right: parent.right
                        text: row.model.timeText
                        textFormat: Text.PlainText
                        color: "#8A8A8A"
                        font.pixelSize: 12
                    }
                }
                Item {
                    width: parent.width
                    height: Math.max(description.implicitHeight, order.implicitHeight)
                    Text {
                        id: description
                        width: parent.width - (order.text ? order.width + 8 : 0)
                        text: row.model.description
                        textFormat: Text.PlainText
                        color: "#8A8A8A"
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        maximumLineCount: row.model.showDetail ? 199 : 2
                    }
                    Text {
                        id: order
                        anchors.right: parent.right
                        text: row.model.orderText
                        textFormat: Text.PlainText
                        color: "#8A8A8A"
                        font.pixelSize: 12
                    }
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
