import QtQuick
import Pomarel.Ui
import Pomarel.Home

// A path that leads nowhere: a quiet note and the way back home.
Rectangle {
    id: root
    required property NotFoundStore store
    color: Ui.theme.pageBackground
    Component.onCompleted: store.viewBuilt()

    Column {
        anchors.centerIn: parent
        spacing: 14
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "travel_explore"
            size: 64
            color: Ui.theme.mutedText
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.store.message
            color: Ui.theme.mutedText
            font.pixelSize: 14
        }
        Text {
            objectName: "backButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.store.buttonText
            color: root.store.buttonColor
            font.pixelSize: root.store.buttonFontSize
            font.weight: Font.DemiBold
            padding: 12
            PressArea {
                anchors.fill: parent
                name: root.store.buttonText
                cursorShape: Qt.PointingHandCursor
                onClicked: root.store.pressBack()
            }
        }
    }
}
