import QtQuick
import Pomarel.Ui

// The toast: a dark rounded label in the lower part of the window, fading in and out.
Item {
    id: overlay

    Rectangle {
        id: bubble
        objectName: "toast"
        anchors.horizontalCenter: parent.horizontalCenter
        y: overlay.height * 0.78 - height / 2
        width: Math.min(Math.ceil(measure.advanceWidth) + 36, overlay.width * 0.8)
        height: label.implicitHeight + 20
        radius: 10
        color: Ui.theme.dark ? Qt.rgba(0.93, 0.93, 0.93, 0.95) : Qt.rgba(0.1, 0.1, 0.1, 0.88)
        opacity: Ui.toast.visible ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 200 } }

        TextMetrics {
            id: measure
            font: label.font
            text: Ui.toast.text
        }
        Text {
            id: label
            anchors.centerIn: parent
            // From the text's one-line width, not its own implicit width, which a wrapped text
            // changes with its width (a binding loop).
            width: Math.min(Math.ceil(measure.advanceWidth), overlay.width * 0.8 - 36)
            text: Ui.toast.text
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
            color: Ui.theme.dark ? "#111111" : "white"
            font.pixelSize: 14
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
