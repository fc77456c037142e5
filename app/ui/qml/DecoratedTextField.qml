import QtQuick
import QtQuick.Controls.Basic
import Pomarel.Ui

// The text input of every form: filled, rounded 8, its border by state (white, the focus colour,
// red on error), the hint in grey, and the note or error line below it.
Column {
    id: root
    property alias text: field.text
    property alias echoMode: field.echoMode
    property alias validator: field.validator
    property alias inputMethodHints: field.inputMethodHints
    property string hint
    property string errorText
    property string noteText
    property int maxLength: -1
    property color fillColor: "#F2F4F7"
    property alias field: field
    default property alias suffix: suffixSlot.data
    readonly property var border: Ui.inputBorder(field.activeFocus, errorText !== "")
    signal accepted()

    spacing: 4

    TextField {
        id: field
        width: root.width
        height: 48
        leftPadding: 16
        topPadding: 5
        rightPadding: 12 + suffixSlot.width
        bottomPadding: 0
        placeholderText: root.hint
        placeholderTextColor: "#999999"
        color: "#0B0B0B"
        font.pixelSize: 15
        maximumLength: root.maxLength > 0 ? root.maxLength : 32767
        verticalAlignment: TextInput.AlignVCenter
        Accessible.role: Accessible.EditableText
        Accessible.name: root.hint
        onAccepted: root.accepted()
        background: Rectangle {
            radius: 8
            color: root.fillColor
            border.color: root.border.color
            border.width: root.border.width
        }
        Item {
            id: suffixSlot
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
    }
    Row {
        width: root.width
        visible: root.errorText !== "" || root.noteText !== "" || root.maxLength > 0
        Text {
            width: parent.width - counter.width
            text: root.errorText !== "" ? root.errorText : root.noteText
            color: root.errorText !== "" ? "#E50914" : "#999999"
            font.pixelSize: 12
            lineHeight: 0.8
            wrapMode: Text.Wrap
        }
        Text {
            id: counter
            visible: root.maxLength > 0
            text: field.length + "/" + root.maxLength
            color: "#C8C8C8"
            font.pixelSize: 12
        }
    }
}
