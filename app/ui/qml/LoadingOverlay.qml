import QtQuick
import Pomarel.Ui

// The modal loading indicator: blocks the pages below while it shows.
Item {
    id: overlay
    visible: Ui.loading.showing

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
    }
    Rectangle {
        anchors.fill: parent
        color: "#000000"
        opacity: 0.2
    }
    Rectangle {
        anchors.centerIn: parent
        width: Math.max(96, text.implicitWidth + 32)
        height: 96
        radius: 14
        color: Qt.rgba(0.1, 0.1, 0.1, 0.88)
        Column {
            anchors.centerIn: parent
            spacing: 10
            Spinner {
                anchors.horizontalCenter: parent.horizontalCenter
                radius: 16
                color: "white"
            }
            Text {
                id: text
                anchors.horizontalCenter: parent.horizontalCenter
                visible: Ui.loading.text !== ""
                text: Ui.loading.text
                color: "white"
                font.pixelSize: 13
            }
        }
    }
}
