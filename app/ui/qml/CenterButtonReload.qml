import QtQuick
import Pomarel.Ui

// The empty or failed list placeholder: one compact orange button that reloads.
Item {
    id: root
    property string text: "暂无数据"
    signal clicked()

    implicitWidth: Ui.adapt.unit * 400
    implicitHeight: Ui.adapt.unit * 100

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(root.width, label.implicitWidth + 24)
        height: Math.max(44, label.implicitHeight + 6)
        radius: 6
        color: area.pressed ? Qt.darker("#F69D21", 1.1) : "#F69D21"
        Text {
            id: label
            anchors.centerIn: parent
            width: Math.min(implicitWidth, root.width - 24)
            text: root.text
            color: "white"
            font.pixelSize: 15
            font.weight: Font.DemiBold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 11
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        PressArea {
            id: area
            anchors.fill: parent
            name: root.text
            ringRadius: 8
            cursorShape: Qt.PointingHandCursor
            onClicked: root.clicked()
        }
    }
}
