import QtQuick
import Pomarel.Ui

// The standard dialog badge: a round gradient disc holding a white icon.
Rectangle {
    id: root
    property string icon: "notifications"
    property color from: "#FFDA23"
    property color to: "#FFBB33"

    implicitWidth: 95
    implicitHeight: 95
    radius: 50
    gradient: Gradient {
        GradientStop { position: 0; color: root.from }
        GradientStop { position: 1; color: root.to }
    }
    Icon {
        anchors.centerIn: parent
        name: root.icon
        size: 60
        color: "white"
    }
}
