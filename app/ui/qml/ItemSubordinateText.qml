import QtQuick
import Pomarel.Ui

// One label-and-value cell of a node row: the label, then the value in a box of `designWidth`
// design units that shrinks the text to fit and fades it out when still too long.
Row {
    id: root
    property string label
    property string value
    property real designWidth: 120
    property color textColor: "#858585"

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        color: "#636363"
        font.pixelSize: 11
    }
    Item {
        width: Ui.adapt.unit * root.designWidth
        height: valueText.implicitHeight
        anchors.verticalCenter: parent.verticalCenter
        clip: true
        Text {
            id: valueText
            width: parent.width - Ui.adapt.unit * 8
            text: root.value
            color: root.textColor
            font.pixelSize: 11
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            maximumLineCount: 1
        }
        // The fade at the end, for values that still do not fit at the smallest size.
        Rectangle {
            visible: valueText.implicitWidth * valueText.minimumPixelSize / 11 > valueText.width
            anchors.right: parent.right
            width: 14
            height: parent.height
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Ui.theme.dark ? "#1E1E1E" : "#FFFFFF" }
            }
        }
    }
}
