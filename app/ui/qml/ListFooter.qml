import QtQuick
import Pomarel.Ui

// The footer of a paged list: "上滑加载更多", a spinner while loading, or "没有更多了".
Item {
    id: root
    // 0 idle, 1 can load, 2 loading, 3 failed, 4 no more
    property int status: 0
    readonly property var look: Ui.listFooter(status)

    implicitHeight: 60

    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        height: 50
        Text {
            anchors.centerIn: parent
            visible: !root.look.spinner
            text: root.look.text
            color: "#636363"
            font.pixelSize: 12
        }
        Spinner {
            anchors.centerIn: parent
            visible: root.look.spinner
            radius: 10
        }
    }
}
