import QtQuick
import Pomarel.Ui

// The pull-to-refresh header: an icon (or the ring while refreshing) and the status text.
Item {
    id: root
    // 0 idle, 1 armed, 2 refreshing, 3 completed, 4 failed
    property int status: 0
    property string serverTime
    property bool pagedList: false
    readonly property var look: Ui.refreshHeader(status, serverTime, pagedList)

    implicitHeight: 60
    implicitWidth: row.implicitWidth

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 10
        Item {
            width: 16
            height: 16
            anchors.verticalCenter: parent.verticalCenter
            Icon {
                anchors.centerIn: parent
                visible: !root.look.ring
                text: root.look.icon
                size: 16
                color: "#999999"
            }
            ProgressRing {
                anchors.centerIn: parent
                visible: root.look.ring
                width: 13
                height: 13
                stroke: 1.5
                color: "#999999"
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.look.text
            color: "#999999"
            font.pixelSize: 13
        }
    }
}
