import QtQuick

// The root view. Routes, overlays and pages are laid out here as they arrive.
Rectangle {
    id: root
    color: "#F7F6F8"

    Text {
        anchors.centerIn: parent
        text: "Pomarel"
        font.pixelSize: 32
        font.bold: true
        color: "#0B0B0B"
    }
}
