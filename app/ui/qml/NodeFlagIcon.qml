import QtQuick
import Pomarel.Ui

// The flag or logo of a node or group record, fitted into the space given.
Image {
    id: root
    property var record
    readonly property var flag: Ui.nodeFlag(record)

    visible: flag.kind !== "none"
    source: flag.url
    fillMode: Image.PreserveAspectFit
    sourceSize: Qt.size(Math.max(1, width) * 2, Math.max(1, height) * 2)
    asynchronous: flag.kind === "network"
    Accessible.ignored: true

    // A hairline keeps white flags apart from white cards.
    Rectangle {
        anchors.centerIn: parent
        width: root.paintedWidth
        height: root.paintedHeight
        visible: root.status === Image.Ready
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.12)
    }
}
