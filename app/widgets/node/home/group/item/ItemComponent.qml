import QtQuick
import QtQuick.Controls.Basic
import Pomarel.Ui

// One node row, 50 high, inside its group's rounded box: flag, title with tags, the four captioned
// values, the favourite star, and the chosen mark. Pressing the row selects the node.
Item {
    id: root
    required property var store
    // A recycled list row holds a group header's or the footer's record for a moment while its
    // loader switches component: every field read below has a default for that moment.
    required property var row
    implicitHeight: 56

    // One captioned value: the caption, then the value shrunk to fit its cell.
    component ValueCell: Row {
        id: cell
        property string label
        property string value
        property color tint: "#858585"
        property real cellWidth
        Text {
            text: cell.label
            color: "#636363"
            font.pixelSize: 11
        }
        Text {
            width: Ui.adapt.unit * cell.cellWidth
            rightPadding: Ui.adapt.unit * 8
            text: cell.value
            color: cell.tint
            font.pixelSize: 11
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            elide: Text.ElideRight
        }
    }

    // The group's box: rounded at its first and last row, dividers between rows.
    Item {
        id: box
        anchors { fill: parent; leftMargin: 12; rightMargin: 12 }
        Rectangle {
            anchors.fill: parent
            color: Ui.theme.card
            radius: root.row.firstInGroup || root.row.lastInGroup ? 12 : 0
        }
        Rectangle {
            visible: !!root.row.firstInGroup && !root.row.lastInGroup
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: parent.height / 2
            color: Ui.theme.card
        }
        Rectangle {
            visible: !!root.row.lastInGroup && !root.row.firstInGroup
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: parent.height / 2
            color: Ui.theme.card
        }
        Rectangle {
            visible: !root.row.lastInGroup
            anchors { left: parent.left; leftMargin: 52; right: parent.right; bottom: parent.bottom }
            height: 0.6
            color: Ui.theme.divider
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Ui.theme.highlight
            opacity: pressArea.pressed ? 1 : 0
        }

        MouseArea {
            id: pressArea
            anchors.fill: parent
            Accessible.role: Accessible.ListItem
            Accessible.name: root.row.title ?? ""
            Accessible.onPressAction: root.store.pressItem(root.row.nodeId)
            cursorShape: Qt.PointingHandCursor
            onClicked: root.store.pressItem(root.row.nodeId)
        }

        Image {
            visible: !!root.row.isChosen
            anchors { left: parent.left; top: parent.top }
            width: 18
            height: 18
            source: Ui.asset("assets/images/node_chosen.png")
            sourceSize: Qt.size(36, 36)
        }

        NodeFlagIcon {
            id: flag
            anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
            width: 28
            height: 21
            record: root.row.flag
        }

        Column {
            anchors { left: parent.left; leftMargin: 52; right: star.left; rightMargin: 4; verticalCenter: parent.verticalCenter }
            spacing: 4
            Row {
                width: parent.width
                spacing: 4
                clip: true
                Text {
                    id: title
                    width: Math.min(implicitWidth, parent.width - 60)
                    text: root.row.title ?? ""
                    color: Ui.theme.normalText
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                }
                Repeater {
                    model: root.row.tags
                    AutoColorTextTag {
                        required property string modelData
                        anchors.verticalCenter: title.verticalCenter
                        text: modelData
                    }
                }
            }
            Row {
                spacing: 0
                ValueCell { label: "带宽: "; value: root.row.bandwidthText ?? ""; cellWidth: 150 }
                ValueCell { label: "倍率: "; value: root.row.rateText ?? ""; cellWidth: 90 }
                ValueCell { label: "延迟: "; value: root.row.delayText ?? ""; tint: root.row.delayColor ?? "#858585"; cellWidth: 115 }
                ValueCell { label: "负载: "; value: root.row.loadText ?? ""; tint: root.row.loadColor ?? "#858585"; cellWidth: 100 }
            }
        }

        Item {
            id: star
            anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
            width: 40
            height: 40
            Image {
                anchors.centerIn: parent
                visible: !root.row.isCollecting
                width: 20
                height: 20
                source: root.row.starImage ? Ui.asset(root.row.starImage) : ""
                sourceSize: Qt.size(40, 40)
            }
            // Made only while the favourite is being changed: a spinner is a dozen items a row.
            Loader {
                anchors.centerIn: parent
                active: !!root.row.isCollecting
                sourceComponent: Spinner { radius: 7 }
            }
            MouseArea {
                id: starArea
                anchors.fill: parent
                enabled: !root.row.isCollecting
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.store.pressCollect(root.row.nodeId)
            }
            ToolTip.visible: starArea.containsMouse
            ToolTip.text: root.row.isCollecting ? "操作中.." : "收藏或取消收藏节点"
        }
    }
}
