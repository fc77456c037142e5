import QtQuick
import Pomarel.Ui
import Pomarel.Store

// "VIP特权对比": the service's comparison picture at full width and the note below it.
Rectangle {
    id: view
    required property CompareStore store
    color: Ui.theme.card
    Component.onCompleted: store.viewBuilt()

    AppBar {
        id: bar
        anchors { top: parent.top; left: parent.left; right: parent.right }
        title: "VIP特权对比"
        onBackClicked: view.store.back()
    }
    Flickable {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        contentHeight: column.implicitHeight + 32
        clip: true
        Column {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 16
            Rectangle {
                width: parent.width
                height: picture.status === Image.Ready ? picture.paintedHeight : 0
                radius: 8
                clip: true
                color: "transparent"
                Image {
                    id: picture
                    objectName: "compareImage"
                    width: parent.width
                    source: view.store.image
                    fillMode: Image.PreserveAspectFit
                }
            }
            InformationTextBox {
                objectName: "comparePreferText"
                visible: view.store.preferText !== ""
                width: parent.width
                text: view.store.preferText
            }
        }
    }
}
