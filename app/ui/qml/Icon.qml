import QtQuick
import Pomarel.Ui

// A Material icon by its name ("notifications"), drawn from the icon font.
Text {
    property string name
    property real size: 24
    // A glyph says nothing to a screen reader: the control around it carries the name.
    Accessible.ignored: true

    font.family: Ui.iconFont
    font.pixelSize: size
    text: Ui.icon(name)
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
