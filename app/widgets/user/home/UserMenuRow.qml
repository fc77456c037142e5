import QtQuick
import Pomarel.Ui

// One menu row: icon, title, the grey hint, the gift mark on the invite row, the arrow; the
// version row has its red dot and arrow only when an update is offered.
Item {
    id: root
    property var row: ({})
    property bool hairline: false
    signal pressed()

    objectName: row.route ? "menu_" + row.route : "row_" + row.title
    implicitHeight: 48 + (hairline ? 1 : 0)

    Rectangle {
        width: parent.width
        height: 48
        color: area.pressed ? Ui.theme.highlight : "transparent"
    }
    Icon {
        id: icon
        visible: root.row.icon !== ""
        anchors { left: parent.left; leftMargin: 18; top: parent.top; topMargin: 15 }
        name: root.row.icon
        size: 18
        color: "#F79900"
    }
    Text {
        id: title
        anchors { left: parent.left; leftMargin: icon.visible ? 56 : 18; right: trailing.left; rightMargin: 8
                  top: parent.top; topMargin: 14 }
        text: root.row.title
        textFormat: Text.PlainText
        color: Ui.theme.normalText
        font.pixelSize: 14
        font.weight: Font.Medium
        elide: Text.ElideRight
    }
    Row {
        id: trailing
        anchors { right: parent.right; rightMargin: 13; top: parent.top; topMargin: 15 }
        spacing: 2
        Text {
            visible: text !== ""
            text: root.row.hint + (root.row.hintSpace ? "\u3000" : "")
            textFormat: Text.PlainText
            color: "#8A8A8A"
            font.pixelSize: 12
        }
        Row {
            visible: root.row.gift === true
            spacing: 2
            rightPadding: 10
            Icon {
                name: "redeem"
                size: 16
                color: "#F69D21"
            }
            Text {
                objectName: "giftText"
                text: root.row.giftText || ""
                textFormat: Text.PlainText
                color: "#F69D21"
                font.pixelSize: 12
                font.weight: Font.Light
            }
        }
        Rectangle {
            objectName: "redDot"
            visible: root.row.redDot === true
            y: 4
            width: 8
            height: 8
            radius: 4
            color: "#F44336"
        }
        Icon {
            visible: root.row.arrow === true
            name: "chevron_right"
            size: 16
            color: Ui.theme.mutedText
        }
    }
    Rectangle {
        visible: root.hairline
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Ui.theme.divider
    }
    MouseArea {
        id: area
        Accessible.role: Accessible.Button
        Accessible.name: (root.row.title || "") + (root.row.hint ? ", " + root.row.hint : "")
        Accessible.onPressAction: root.pressed()
        width: parent.width
        height: 48
        cursorShape: Qt.PointingHandCursor
        onClicked: root.pressed()
    }
}
