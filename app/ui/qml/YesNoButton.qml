import QtQuick
import Pomarel.Ui

// The standard dialog buttons: the main button, and an outlined second one when it has a label.
Column {
    id: root
    property string yesText
    property string noText
    property string yesStyle
    signal yes()
    signal no()

    spacing: 8
    bottomPadding: 15

    GradientActionButton {
        objectName: "dialogYesButton"
        width: root.width
        height: 44
        text: root.yesText
        gradientStyle: root.yesStyle
        onClicked: root.yes()
    }
    GradientActionButton {
        visible: root.noText !== ""
        width: root.width
        height: 42
        text: root.noText
        gradientStyle: "WHITE_OUTLINE"
        onClicked: root.no()
    }
}
