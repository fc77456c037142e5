import QtQuick
import QtQuick.Controls.Basic
import Pomarel.Ui

// The program's switch: the brand colour when on, a clearly weaker track when off, a white knob.
Switch {
    id: control
    padding: 0
    indicator: Rectangle {
        objectName: "switchTrack"
        implicitWidth: 46
        implicitHeight: 26
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: 13
        color: control.checked ? Ui.theme.switchOn : Ui.theme.switchOff
        opacity: control.enabled ? 1 : 0.5
        Behavior on color { ColorAnimation { duration: 120 } }
        Rectangle {
            x: control.checked ? parent.width - width - 3 : 3
            y: 3
            width: 20
            height: 20
            radius: 10
            color: "white"
            Behavior on x { NumberAnimation { duration: 120 } }
        }
    }
}
