import QtQuick
import QtQuick.Controls.Basic
import Pomarel.Ui

// A group's header row: its name, the information icon, and on the first group the FAQ link.
Item {
    id: root
    required property var store
    // A recycled list row may hold a node's record for a moment while its loader switches
    // component: every field read below has a default for that moment.
    required property var row
    implicitHeight: 44

    Row {
        anchors { left: parent.left; leftMargin: 16; bottom: parent.bottom; bottomMargin: 8 }
        spacing: 4
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.row.title || ""
            color: Ui.theme.normalText
            font.pixelSize: 15
            font.bold: true
        }
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            Icon {
                anchors.centerIn: parent
                name: "info_outline"
                size: 16
                color: "#999999"
            }
            PressArea {
                id: infoArea
                anchors.fill: parent
                name: (root.row.title || "") + " 分组说明"
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.store.tapGroupInfo(root.row.groupId)
            }
            ToolTip.visible: infoArea.containsMouse && !!root.row.description
            ToolTip.text: root.row.description || ""
        }
    }
    Row {
        anchors { right: parent.right; rightMargin: 16; bottom: parent.bottom; bottomMargin: 8 }
        visible: !!root.row.isFirstGroup && root.store.knowMoreVisible
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "了解更多"
            color: "#999999"
            font.pixelSize: 12
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            size: 16
            color: "#999999"
        }
    }
    PressArea {
        name: "了解更多"
        anchors { right: parent.right; rightMargin: 12; bottom: parent.bottom; bottomMargin: 4 }
        width: 90
        height: 28
        visible: !!root.row.isFirstGroup && root.store.knowMoreVisible
        cursorShape: Qt.PointingHandCursor
        onClicked: root.store.pressKnowMore()
    }
}
