import QtQuick
import QtQuick.Controls.Basic
import Pomarel.Ui
import Pomarel.Account

// The log-in/registration form: identifier with its account status, password with its eye,
// the invitation code for a new account, "忘记密码？" and the button.
Column {
    id: form
    required property AccountFormStore store
    spacing: 12

    DecoratedTextField {
        id: identifier
        objectName: "identifierField"
        width: form.width
        hint: "请输入您的邮箱或手机号"
        maxLength: 120
        text: form.store.email.text
        errorText: form.store.email.errorText
        field.enabled: !form.store.identifierLocked
        field.rightPadding: 12 + 65
        Connections {
            target: identifier.field
            function onTextEdited() {
                form.store.email.text = identifier.field.text
                form.store.identifierEdited()
            }
        }
        Connections {
            target: identifier.field
            function onActiveFocusChanged() {
                if (!identifier.field.activeFocus) Qt.callLater(form.store.identifierLeft)
            }
        }
        onAccepted: password.field.forceActiveFocus()

        // The account's status, 65 wide: nothing, checking, registered or new.
        Item {
            objectName: "identifierStatus"
            width: 65
            height: 24
            visible: form.store.identifierStatus !== ""
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                Spinner {
                    visible: form.store.identifierStatus === "checking"
                    anchors.verticalCenter: parent.verticalCenter
                    radius: 7
                }
                Icon {
                    visible: form.store.identifierStatus === "registered" || form.store.identifierStatus === "new"
                    anchors.verticalCenter: parent.verticalCenter
                    name: form.store.identifierStatus === "new" ? "fiber_new" : "check_circle"
                    size: 18
                    color: form.store.identifierStatus === "new" ? "#F79900" : "#2BB24C"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: form.store.identifierStatusText
                    color: form.store.identifierStatus === "new" ? "#F79900"
                         : form.store.identifierStatus === "registered" ? "#2BB24C" : "#999999"
                    font.pixelSize: 12
                }
            }
        }
    }

    DecoratedTextField {
        id: password
        objectName: "passwordField"
        width: form.width
        hint: "请输入您的密码"
        maxLength: 24
        text: form.store.password.text
        errorText: form.store.password.errorText
        echoMode: form.store.showPassword ? TextInput.Normal : TextInput.Password
        field.enabled: !form.store.submitting
        Connections {
            target: password.field
            function onTextEdited() {
                form.store.password.text = password.field.text
            }
        }
        onAccepted: form.store.passwordAccepted()
        Icon {
            objectName: "passwordEye"
            name: form.store.showPassword ? "visibility_off" : "visibility"
            size: 20
            color: "#999999"
            PressArea {
                name: "显示或隐藏密码"
                anchors.fill: parent
                anchors.margins: -8
                onClicked: form.store.togglePasswordVisibility()
            }
        }
    }

    DecoratedTextField {
        id: invite
        objectName: "inviteField"
        visible: form.store.showInviteCode
        width: form.width
        hint: "邀请码(选填)"
        maxLength: 7
        text: form.store.inviteCode.text
        errorText: form.store.inviteCode.errorText
        field.enabled: !form.store.submitting
        Connections {
            target: invite.field
            function onTextEdited() {
                form.store.inviteCode.text = invite.field.text
            }
        }
        onAccepted: form.store.submit()
    }

    Item {
        width: form.width
        height: 28
        Text {
            objectName: "forgetPassword"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "忘记密码？"
            color: "#F79900"
            font.pixelSize: 13
            PressArea {
                anchors.fill: parent
                anchors.margins: -6
                name: "忘记密码？"
                cursorShape: Qt.PointingHandCursor
                onClicked: form.store.openForgetPassword()
            }
        }
    }

    GradientActionButton {
        objectName: "submitButton"
        width: form.width
        text: form.store.submitText
        isLoading: form.store.submitting
        hasAction: form.store.submitEnabled
        onClicked: form.store.submit()
    }
}
