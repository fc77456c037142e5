import QtQuick
import QtQuick.Controls.Basic
import Pomarel.Ui

// The body of the redemption dialog: its title and the code field, checked as it is typed.
Column {
    id: root
    required property var field
    property string title
    width: parent ? parent.width : 300
    spacing: 10
    bottomPadding: 10

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.title
        color: Ui.theme.normalText
        font.pixelSize: 20
        font.weight: Font.DemiBold
    }
    TextField {
        id: input
        objectName: "redeemCodeInput"
        Accessible.role: Accessible.EditableText
        Accessible.name: "兑换码"
        x: 10
        width: root.width - 20
        text: root.field.text
        placeholderText: root.field.hint
        maximumLength: root.field.maxLength
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        focus: true
        color: Ui.theme.normalText
        placeholderTextColor: Ui.theme.mutedText
        font.pixelSize: 14
        leftPadding: 16
        rightPadding: 12
        onTextEdited: root.field.text = text
        Component.onCompleted: forceActiveFocus()
        background: Rectangle {
            readonly property var edge: Ui.inputBorder(input.activeFocus, root.field.errorText !== "")
            radius: 8
            color: Ui.theme.dark ? "#2A2A2A" : "#F2F4F7"
            border.color: edge.color
            border.width: edge.width
        }
    }
    Text {
        objectName: "redeemCodeError"
        x: 14
        visible: root.field.errorText !== ""
        text: root.field.errorText
        color: "#E50914"
        font.pixelSize: 12
    }
}
