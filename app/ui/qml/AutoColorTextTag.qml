import QtQuick
import Pomarel.Ui

// A small outlined tag in the colour its text hashes to.
Rectangle {
    id: root
    property string text
    readonly property color tint: Ui.tagColor(text, Ui.theme.dark)

    implicitWidth: label.implicitWidth + 4
    implicitHeight: label.implicitHeight + 2
    color: "transparent"
    radius: 2
    border.width: 1
    border.color: tint

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        color: root.tint
        font.pixelSize: 10
        lineHeight: 1.1
    }
}
