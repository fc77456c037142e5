import QtQuick
import Pomarel.Ui
import Pomarel.Account

// The page around the account form: app bar, heading, the form in a white card, the tip.
Rectangle {
    id: view
    required property AccountFormStore store
    property string title
    property string heading
    property string subheading
    color: Ui.theme.pageBackground
    Component.onCompleted: store.viewBuilt()

    AppBar {
        id: bar
        anchors { top: parent.top; left: parent.left; right: parent.right }
        title: view.title
        onBackClicked: view.store.back()
    }

    Flickable {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        contentHeight: column.height + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            x: 16
            y: 24
            width: parent.width - 32
            spacing: 14

            Text {
                width: parent.width
                text: view.heading
                color: Ui.theme.normalText
                font.pixelSize: 18
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
            }
            Text {
                visible: view.subheading !== ""
                width: parent.width
                text: view.subheading
                color: Ui.theme.mutedText
                font.pixelSize: 13
                horizontalAlignment: Text.AlignHCenter
            }
            Rectangle {
                width: parent.width
                height: form.height + 40
                radius: 14
                color: Ui.theme.card
                RegForm {
                    id: form
                    x: 16
                    y: 20
                    width: parent.width - 32
                    store: view.store
                }
            }
            InformationTextBox {
                width: parent.width
                text: view.store.tipText
            }
        }
    }
}
