import QtQuick
import QtQuick.Controls.Basic
import Pomarel.Ui

// The body of the forced address dialog: the heading and one address field bound to the state's
// field object, which checks the text as it is typed.
Column {
    id: root
    required property var field
    width: parent ? parent.width : 300
    spacing: 10
    bottomPadding: 15

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "输入接口地址"
        color: Ui.theme.normalText
        font.pixelSize: 20
        font.weight: Font.DemiBold
    }
    TextField {
        id: input
        x: 10
        width: root.width - 20
        text: root.field.text
        placeholderText: root.field.hint
        Accessible.role: Accessible.EditableText
        Accessible.name: "接口地址"
        maximumLength: root.field.maxLength
        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
        focus: true
        font.pixelSize: 14
        leftPadding: 16
        rightPadding: 12
        onTextEdited: root.field.text = text
        Component.onCompleted: forceActiveFocus()
        background: Rectangle {
            readonly property var edge: Ui.inputBorder(input.activeFocus, root.field.errorText !== "")
            radius: 8
            color: "#F2F4F7"
            border.color: edge.color
            border.width: edge.width
        }
    }
    Text {
        x: 14
        visible: root.field.errorText !== ""
        text: root.field.errorText
        color: "#E50914"
        font.pixelSize: 12
    }
}
