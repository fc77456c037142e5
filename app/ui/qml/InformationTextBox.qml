import QtQuick
import Pomarel.Ui

// A full-width notice box; an empty text draws nothing.
Rectangle {
    id: root
    property string text
    property string style: "ORANGE"
    readonly property var look: Ui.infoBox(style, text)

    visible: look.visible
    implicitHeight: visible ? label.implicitHeight + 20 : 0
    radius: 8
    color: look.fill
    border.color: look.border
    border.width: 1

    Text {
        id: label
        anchors.fill: parent
        anchors.margins: 10
        text: root.text
        color: root.look.text
        font.pixelSize: 10
        font.weight: Font.Medium
        wrapMode: Text.Wrap
    }
}
