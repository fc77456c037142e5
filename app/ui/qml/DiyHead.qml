import QtQuick
import Pomarel.Ui

// The standard dialog badge: a round gradient disc holding a white icon, or one of the program's
// pictures when `icon` names an image ("assets/images/calendar.png"). Without an icon it holds the
// notification bell.
Rectangle {
    id: root
    property string icon
    readonly property string glyph: icon === "" ? "notifications" : icon
    property color from: "#FFDA23"
    property color to: "#FFBB33"
    readonly property bool picture: icon.startsWith("assets/")

    implicitWidth: 95
    implicitHeight: 95
    radius: 50
    gradient: Gradient {
        GradientStop { position: 0; color: root.from }
        GradientStop { position: 1; color: root.to }
    }
    Icon {
        anchors.centerIn: parent
        visible: !root.picture
        objectName: "diyHeadGlyph"
        name: root.picture ? "" : root.glyph
        size: 60
        color: "white"
    }
    Image {
        Accessible.ignored: true
        objectName: "diyHeadPicture"
        anchors.centerIn: parent
        visible: root.picture
        width: 60
        height: 60
        source: root.picture ? Ui.asset(root.icon) : ""
        sourceSize: Qt.size(120, 120)
        fillMode: Image.PreserveAspectFit
    }
}
