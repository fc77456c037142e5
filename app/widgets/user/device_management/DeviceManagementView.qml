import QtQuick
import Pomarel.Ui
import Pomarel.User

// "设备管理": the app bar with its way back and the line that says where devices are managed.
Rectangle {
    id: view
    required property DeviceManagementStore store
    color: Ui.theme.pageBackground
    Component.onCompleted: store.viewBuilt()

    AppBar {
        id: bar
        anchors { top: parent.top; left: parent.left; right: parent.right }
        title: "设备管理"
        onBackClicked: view.store.back()
    }
    Rectangle {
        x: 10
        y: bar.height + 11
        width: parent.width - 20
        height: note.implicitHeight + 30
        radius: 12
        color: Ui.theme.card
        Text {
            id: note
            objectName: "deviceNote"
            x: 15
            y: 15
            width: parent.width - 30
            text: view.store.note
            color: Ui.theme.bodyText
            font.pixelSize: 14
            lineHeight: 1.3
            wrapMode: Text.Wrap
        }
    }
}
