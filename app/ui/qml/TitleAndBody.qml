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
    // The most height the dialog leaves it: the body shows as many whole lines as fit (30 at most),
    // so buttons under it stay on screen in the smallest window.
    property real maxHeight: Infinity
    signal copyRequested()

    FontMetrics {
        id: bodyMetrics
        font.pixelSize: root.bodyFontSize
    }

    implicitHeight: column.implicitHeight + 15

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 10
        Text {
            id: titleText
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
            maximumLineCount: Math.max(1, Math.min(30, Math.floor(
                (root.maxHeight - 15 - (titleText.visible ? titleText.height + column.spacing : 0))
                / (bodyMetrics.height * lineHeight))))
            elide: Text.ElideRight
            lineHeight: 1.2
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.canCopy
        Accessible.role: Accessible.Button
        Accessible.name: "复制"
        Accessible.onPressAction: root.copyRequested()
        onPressAndHold: mouse => copyMenu.popup(mouse.x, mouse.y)
    }
    CopyMenu {
        id: copyMenu
        onCopied: root.copyRequested()
    }
}
