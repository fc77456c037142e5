import QtQuick
import QtQuick.Controls.Basic
import Pomarel.Ui

// One row of the settings lists: title, subtitle, and at the right a switch or a small button.
Rectangle {
    id: root
    property string title
    property string subtitle
    property string buttonText   // a small button at the right
    property bool hasSwitch: false
    property bool checked: false
    signal pressed()
    signal toggled(bool on)

    implicitHeight: 62
    // Rows sit on their rounded card: an opaque row would square its corners.
    color: area.pressed ? Ui.theme.highlight : "transparent"

    PressArea {
        id: area
        anchors.fill: parent
        name: root.title
        role: root.hasSwitch ? Accessible.CheckBox : Accessible.Button
        checkable: root.hasSwitch
        checked: root.checked
        cursorShape: Qt.PointingHandCursor
        onClicked: root.hasSwitch ? root.toggled(!root.checked) : root.pressed()
    }
    Column {
        anchors { left: parent.left; leftMargin: 16; right: trailing.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        spacing: 4
        Text {
            width: parent.width
            text: root.title
            color: Ui.theme.normalText
            font.pixelSize: 14
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            visible: text !== ""
            text: root.subtitle
            color: "#999999"
            font.pixelSize: 11
            elide: Text.ElideRight
        }
    }
    Item {
        id: trailing
        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        width: root.hasSwitch ? toggle.width : (root.buttonText !== "" ? button.width : 0)
        height: 32
        ToggleSwitch {
            id: toggle
            anchors.centerIn: parent
            visible: root.hasSwitch
            checked: root.checked
            Accessible.name: root.title
            focusPolicy: Qt.NoFocus
            onToggled: root.toggled(checked)
        }
        Rectangle {
            id: button
            anchors.centerIn: parent
            visible: root.buttonText !== ""
            width: buttonLabel.implicitWidth + 24
            height: 28
            radius: 14
            color: "#FFFCF3"
            border.color: "#FFE9AD"
            Text {
                id: buttonLabel
                anchors.centerIn: parent
                text: root.buttonText
                color: "#F79900"
                font.pixelSize: 12
            }
            PressArea {
                anchors.fill: parent
                name: root.buttonText
                ringRadius: 14
                cursorShape: Qt.PointingHandCursor
                onClicked: root.pressed()
            }
        }
    }
}
