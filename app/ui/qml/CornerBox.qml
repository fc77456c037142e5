import QtQuick

// A box with its own radius per corner (0 or one common radius), as RadiusCss gives them:
// a rounded rectangle whose square corners are patched over.
Item {
    id: root
    property color color: "white"
    // {topLeft, topRight, bottomLeft, bottomRight}
    property var corners: ({})
    readonly property real r: Math.max(corners.topLeft || 0, corners.topRight || 0,
                                       corners.bottomLeft || 0, corners.bottomRight || 0)

    Rectangle {
        anchors.fill: parent
        radius: root.r
        color: root.color
    }
    Rectangle {
        visible: root.r > 0 && !(root.corners.topLeft > 0)
        x: 0; y: 0; width: root.r; height: root.r
        color: root.color
    }
    Rectangle {
        visible: root.r > 0 && !(root.corners.topRight > 0)
        x: root.width - root.r; y: 0; width: root.r; height: root.r
        color: root.color
    }
    Rectangle {
        visible: root.r > 0 && !(root.corners.bottomLeft > 0)
        x: 0; y: root.height - root.r; width: root.r; height: root.r
        color: root.color
    }
    Rectangle {
        visible: root.r > 0 && !(root.corners.bottomRight > 0)
        x: root.width - root.r; y: root.height - root.r; width: root.r; height: root.r
        color: root.color
    }
}
