import QtQuick
import Pomarel.Ui

// The top bar of a pushed page: a back arrow, the centred title and an optional trailing item.
Rectangle {
    id: root
    property string title
    property bool showBack: true
    default property alias trailing: trailingSlot.data
    signal backClicked()

    implicitHeight: 52
    color: Ui.theme.appBarBackground

    Item {
        id: back
        objectName: "backButton"
        visible: root.showBack
        width: 48
        height: parent.height
        Icon {
            anchors.centerIn: parent
            name: "arrow_back"
            size: 22
            color: Ui.theme.appBarForeground
        }
        MouseArea {
            anchors.fill: parent
            Accessible.role: Accessible.Button
            Accessible.name: "返回"
            Accessible.onPressAction: root.backClicked()
            cursorShape: Qt.PointingHandCursor
            onClicked: root.backClicked()
        }
    }
    Text {
        anchors.centerIn: parent
        width: parent.width - 120
        text: root.title
        color: Ui.theme.appBarForeground
        font.pixelSize: 17
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
    }
    Item {
        id: trailingSlot
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
