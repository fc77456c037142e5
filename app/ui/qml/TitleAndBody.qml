import QtQuick
import QtQuick.Controls.Basic
import Pomarel.Ui

// The standard dialog text: a one-line title that shrinks to fit, then the body. A long press
// offers "复制" when there is something to copy.
Item {
    id: root
    property string title
    property string body
    property real bodyFontSize: 14
    property bool canCopy: false
    signal copyRequested()

    implicitHeight: column.implicitHeight + 15

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 10
        Text {
            width: parent.width
            visible: root.title !== ""
            text: root.title
            Accessible.role: Accessible.Heading
            Accessible.name: text
            color: Ui.theme.normalText
            font.pixelSize: 20
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 12
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            visible: root.body !== ""
            text: root.body
            color: Ui.theme.bodyText
            font.pixelSize: root.bodyFontSize
            wrapMode: Text.Wrap
            maximumLineCount: 30
            elide: Text.ElideRight
            lineHeight: 1.2
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.canCopy
        onPressAndHold: mouse => copyMenu.popup(mouse.x, mouse.y)
    }
    Menu {
        id: copyMenu
        padding: 2
        background: Rectangle {
            implicitWidth: 72
            color: "#333333"
            radius: 6
        }
        MenuItem {
            contentItem: Text {
                text: "复制"
                color: "white"
                font.pixelSize: 14
                horizontalAlignment: Text.AlignHCenter
            }
            background: Rectangle { color: parent.highlighted ? "#444444" : "transparent"; radius: 4 }
            onTriggered: root.copyRequested()
        }
    }
}
