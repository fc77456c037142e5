import QtQuick
import Pomarel.Ui
import Pomarel.Store

// The privilege strip of the selected level: the heading with the link to the comparison, and a
// scrolling row of icons; a tap explains one privilege.
Column {
    id: root
    required property ProductStore store
    spacing: 8

    Item {
        x: 16
        width: root.width - 32
        height: 28
        Text {
            objectName: "privilegeHeading"
            anchors.verticalCenter: parent.verticalCenter
            text: root.store.privilegeHeading
            color: Ui.theme.normalText
            font.pixelSize: 15
            font.weight: Font.Bold
        }
        Row {
            objectName: "privilegeCompare"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            Text { anchors.verticalCenter: parent.verticalCenter; text: "查看特权对比"; color: "#F79900"; font.pixelSize: 12 }
            Icon { anchors.verticalCenter: parent.verticalCenter; name: "chevron_right"; size: 16; color: "#F79900" }
        }
        PressArea {
            anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
            width: 110
            name: "查看特权对比"
            onClicked: root.store.openCompare()
        }
    }
    Rectangle {
        x: 16
        width: root.width - 32
        height: 84
        radius: 10
        color: Ui.theme.card
        ListView {
            objectName: "privilegeStrip"
            anchors.fill: parent
            orientation: ListView.Horizontal
            model: root.store.privileges
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            delegate: Item {
                required property int index
                required property string name
                required property url icon
                objectName: "privilege_" + index
                width: 76
                height: 84
                Image {
                    anchors { top: parent.top; topMargin: 10; horizontalCenter: parent.horizontalCenter }
                    width: 40
                    height: 40
                    sourceSize: Qt.size(80, 80)
                    source: icon
                    Accessible.ignored: true
                }
                Text {
                    anchors { bottom: parent.bottom; bottomMargin: 10; horizontalCenter: parent.horizontalCenter }
                    width: parent.width - 6
                    text: name
                    color: Ui.theme.bodyText
                    font.pixelSize: 11
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                }
                PressArea {
                    anchors.fill: parent
                    name: parent.name
                    onClicked: root.store.tapPrivilege(index)
                }
            }
        }
    }
}
