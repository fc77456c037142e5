import QtQuick
import QtQuick.Controls.Basic
import Pomarel.Ui

// The pop-up menu of a long press: one entry, "复制", in the look of the theme.
// `copied()` is emitted when the entry is chosen; `popup()` opens it where the press was.
Menu {
    id: root
    signal copied()
    readonly property var look: Ui.copyMenu(Ui.theme.dark)

    padding: 4
    background: Rectangle {
        implicitWidth: 80
        radius: 6
        color: root.look.fill
        border.color: root.look.border
        border.width: 1
    }
    MenuItem {
        objectName: "copyMenuItem"
        text: "复制"
        onTriggered: root.copied()
        contentItem: Text {
            text: "复制"
            color: root.look.text
            font.pixelSize: 14
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            implicitHeight: 32
            radius: 4
            color: parent.highlighted || parent.down ? root.look.pressed : "transparent"
        }
    }
}
