import QtQuick
import Pomarel.Ui
import Pomarel.User

// The account card of the user home: the e-mail or device account, its id and the plan lines.
Rectangle {
    id: root
    required property UserHomeStore store
    implicitHeight: card.implicitHeight + 32
    radius: 12
    color: Ui.theme.card

    Column {
        id: card
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 14
        Row {
            spacing: 12
            Rectangle {
                width: 52
                height: 52
                radius: 26
                gradient: Gradient {
                    GradientStop { position: 0; color: "#FFDA23" }
                    GradientStop { position: 1; color: "#FFBB33" }
                }
                Icon {
                    anchors.centerIn: parent
                    name: "person"
                    size: 30
                    color: "white"
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    objectName: "accountTitle"
                    width: card.width - 64
                    text: root.store.accountTitle
                    textFormat: Text.PlainText
                    color: Ui.theme.normalText
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Text {
                    text: root.store.accountSubtitle
                    textFormat: Text.PlainText
                    color: Ui.theme.mutedText
                    font.pixelSize: 12
                }
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: Ui.theme.outline
            visible: root.store.planLines.length > 0
        }
        Repeater {
            model: root.store.planLines
            Item {
                required property var modelData
                width: card.width
                height: 22
                Text {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.label
                    color: Ui.theme.mutedText
                    font.pixelSize: 13
                }
                Text {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, card.width - 90)
                    text: modelData.value
                    textFormat: Text.PlainText
                    color: Ui.theme.normalText
                    font.pixelSize: 13
                    elide: Text.ElideLeft
                    horizontalAlignment: Text.AlignRight
                }
            }
        }
    }
}
