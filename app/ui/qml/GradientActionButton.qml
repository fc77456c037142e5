import QtQuick
import Pomarel.Ui

// The main action button: a pill filled by its gradient style. Without an action it is dimmed and
// inert; while loading it shows a spinner and ignores presses.
Item {
    id: root
    property string text
    property string gradientStyle: "ORANGE"
    property real btnFontSize: 16
    property bool isLoading: false
    property bool hasAction: true
    property string iconPrefix
    signal clicked()

    readonly property var look: Ui.actionButton(hasAction, isLoading)
    readonly property var style: Ui.gradient(gradientStyle)

    implicitWidth: 240
    implicitHeight: 44
    opacity: look.opacity

    Rectangle {
        id: face
        anchors.fill: parent
        radius: Math.min(24, height / 2)
        border.color: root.style.border
        border.width: root.style.borderWidth
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: root.style.from }
            GradientStop { position: 1; color: root.style.to }
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "#000000"
            opacity: area.pressed ? 0.08 : 0
        }
    }

    Row {
        anchors.centerIn: parent
        spacing: 2
        visible: !root.look.spinner
        Icon {
            visible: root.iconPrefix !== ""
            name: root.iconPrefix
            size: root.btnFontSize + 2
            color: root.style.label
            anchors.bottom: label.bottom
        }
        Text {
            id: label
            text: root.text
            color: root.style.label
            font.pixelSize: root.btnFontSize
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            width: Math.min(implicitWidth, root.width - 24)
        }
    }
    Spinner {
        anchors.centerIn: parent
        visible: root.look.spinner
        radius: 10
        color: Qt.rgba(1, 1, 1, 0.8)
    }

    MouseArea {
        id: area
        anchors.fill: parent
        Accessible.role: Accessible.Button
        Accessible.name: root.text
        Accessible.onPressAction: if (enabled) root.clicked()
        enabled: root.look.pressable
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.clicked()
    }
}
