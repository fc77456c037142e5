import QtQuick
import Pomarel.Ui

// The orange text button at the right of a user page's app bar.
Text {
    id: root
    signal clicked()
    color: "#F69D21"
    opacity: enabled ? 1 : 0.45
    font.pixelSize: 15
    padding: 6
    PressArea {
        anchors.fill: parent
        name: root.text
        enabled: root.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
