import QtQuick
import Pomarel.Ui
import Pomarel.User

// "设备管理": the app bar with its way back; the page has no content of its own yet.
Rectangle {
    id: view
    required property DeviceManagementStore store
    color: Ui.theme.pageBackground
    Component.onCompleted: store.viewBuilt()

    AppBar {
        anchors { top: parent.top; left: parent.left; right: parent.right }
        title: "设备管理"
        onBackClicked: view.store.back()
    }
}
