import QtQuick
import QtQuick.Controls.Basic
import Pomarel.Ui

// The program's switch: the brand colour when on, a clearly weaker track when off, a white knob.
Switch {
    id: control
    padding: 0
    Accessible.role: Accessible.CheckBox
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
            objectName: "focusRing"
            anchors.fill: parent
            anchors.margins: -3
            visible: control.visualFocus
            radius: height / 2
            color: "transparent"
            border.width: 2
            border.color: Ui.theme.focusRing
        }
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
