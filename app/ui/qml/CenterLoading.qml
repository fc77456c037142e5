import QtQuick

// A centred loading indicator with an optional line below it.
Item {
    id: root
    property real size: 16
    property string loadingText
    property color color: "#FFC440"

    Column {
        anchors.centerIn: parent
        spacing: 10
        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
            radius: root.size
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.loadingText !== ""
            text: root.loadingText
            color: Qt.rgba(0, 0, 0, 0.26)
            font.pixelSize: 13
        }
    }
}
