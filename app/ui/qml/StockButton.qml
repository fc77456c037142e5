import QtQuick

// A stock dialog button: filled in its colour, its label in white.
Rectangle {
    id: root
    property string text
    property color fill
    property color label
    signal clicked()

    height: 42
    radius: 21
    Accessible.role: Accessible.Button
    Accessible.name: root.text
    Accessible.onPressAction: root.clicked()
    color: area.pressed ? Qt.darker(fill, 1.1) : fill

    Text {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 24)
        text: root.text
        color: root.label
        font.pixelSize: 16
        font.weight: Font.DemiBold
        elide: Text.ElideRight
    }
    MouseArea {
        id: area
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
