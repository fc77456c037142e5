import QtQuick
import Pomarel.Ui

// A Material icon by its name ("notifications"), drawn from the icon font.
Text {
    property string name
    property real size: 24

    font.family: Ui.iconFont
    font.pixelSize: size
    text: Ui.icon(name)
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
