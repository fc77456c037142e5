import QtQuick

// The activity indicator: eight fading spokes turning, in a square of 1.8 × radius.
Item {
    id: root
    property real radius: 16
    property color color: "#8E8E93"
    property bool running: visible

    implicitWidth: radius * 1.8
    implicitHeight: radius * 1.8

    Item {
        id: wheel
        anchors.fill: parent
        Repeater {
            model: 8
            Rectangle {
                required property int index
                width: Math.max(1.5, root.width * 0.11)
                height: root.height * 0.28
                radius: width / 2
                x: (root.width - width) / 2
                y: 0
                color: root.color
                opacity: 0.2 + 0.8 * (index / 7)
                transform: Rotation {
                    origin.x: width / 2
                    origin.y: root.height / 2
                    angle: index * 45
                }
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: root.running
        }
    }
}
