import QtQuick
import Pomarel.Ui

// Under the last group: the daily check-in entry and the more-nodes button, then some room.
Item {
    id: root
    required property var store
    implicitHeight: 110

    Row {
        anchors { top: parent.top; topMargin: 14; horizontalCenter: parent.horizontalCenter }
        spacing: 28
        Text {
            visible: root.store.checkInVisible
            text: "每日签到"
            color: root.store.checkInColor
            font.pixelSize: 14
            font.weight: Font.DemiBold
            MouseArea {
                anchors { fill: parent; margins: -8 }
                Accessible.role: Accessible.Button
                Accessible.name: "每日签到"
                Accessible.onPressAction: root.store.pressDailyCheckIn()
                cursorShape: Qt.PointingHandCursor
                onClicked: root.store.pressDailyCheckIn()
            }
        }
        Text {
            visible: root.store.needMoreVisible
            text: "更多节点"
            color: "#15C073"
            font.pixelSize: 14
            font.weight: Font.DemiBold
            MouseArea {
                anchors { fill: parent; margins: -8 }
                cursorShape: Qt.PointingHandCursor
                onClicked: root.store.pressNeedMoreNode()
            }
        }
    }
}
