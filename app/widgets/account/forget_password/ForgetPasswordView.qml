import QtQuick
import QtQuick.Controls.Basic
import Pomarel.Ui
import Pomarel.Account

// "忘记密码": identifier with its account status, the code with its countdown, the new password.
Rectangle {
    id: view
    required property ForgetPasswordStore store
    color: Ui.theme.pageBackground
    Component.onCompleted: {
        store.viewBuilt()
        identifier.field.forceActiveFocus()
    }

    AppBar {
        id: bar
        anchors { top: parent.top; left: parent.left; right: parent.right }
        title: "忘记密码"
        onBackClicked: view.store.back()
    }

    Flickable {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        contentHeight: column.height + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            x: 16
            y: 24
            width: parent.width - 32
            spacing: 14

            Text {
                width: parent.width
                text: "通过邮箱或手机验证码找回"
                color: Ui.theme.normalText
                font.pixelSize: 18
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
            }
            Rectangle {
                width: parent.width
                height: form.height + 40
                radius: 14
                color: Ui.theme.card
                Column {
                    id: form
                    x: 16
                    y: 20
                    width: parent.width - 32
                    spacing: 12

                    DecoratedTextField {
                        id: identifier
                        objectName: "identifierField"
                        width: form.width
                        hint: "请输入您的邮箱或手机号"
                        maxLength: 120
                        text: view.store.email.text
                        errorText: view.store.email.errorText
                        field.enabled: !view.store.identifierLocked
                        field.rightPadding: 12 + 65
                        Connections {
                            target: identifier.field
                            function onTextEdited() {
                                view.store.email.text = identifier.field.text
                                view.store.identifierEdited()
                            }
                        }
                        Connections {
                            target: identifier.field
                            function onActiveFocusChanged() {
                                if (!identifier.field.activeFocus) Qt.callLater(view.store.identifierLeft)
                            }
                        }
                        onAccepted: code.field.forceActiveFocus()
                        Item {
                            width: 65
                            height: 24
                            visible: view.store.identifierStatus !== ""
                            Row {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 3
                                Spinner {
                                    visible: view.store.identifierStatus === "checking"
                                    anchors.verticalCenter: parent.verticalCenter
                                    radius: 7
                                }
                                Icon {
                                    visible: view.store.identifierStatus === "registered" || view.store.identifierStatus === "new"
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: view.store.identifierStatus === "new" ? "fiber_new" : "check_circle"
                                    size: 18
                                    color: view.store.identifierStatus === "new" ? "#F79900" : "#2BB24C"
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: view.store.identifierStatusText
                                    color: view.store.identifierStatus === "new" ? "#F79900"
                                         : view.store.identifierStatus === "registered" ? "#2BB24C" : "#999999"
                                    font.pixelSize: 12
                                }
                            }
                        }
                    }

                    DecoratedTextField {
                        id: code
                        objectName: "codeField"
                        width: form.width
                        hint: "请输入验证码"
                        maxLength: 6
                        inputMethodHints: Qt.ImhDigitsOnly
                        text: view.store.verifyCode.text
                        errorText: view.store.verifyCode.errorText
                        field.enabled: !view.store.submitting
                        field.rightPadding: 12 + 96
                        Connections {
                            target: code.field
                            function onTextEdited() {
                                view.store.verifyCode.text = code.field.text
                                view.store.fieldEdited()
                            }
                        }
                        onAccepted: newPassword.field.forceActiveFocus()
                        Item {
                            width: 96
                            height: 30
                            Text {
                                objectName: "countDown"
                                visible: view.store.countDownText !== ""
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: view.store.countDownText
                                color: "#999999"
                                font.pixelSize: 13
                            }
                            Text {
                                objectName: "fetchCodeButton"
                                visible: view.store.countDownText === ""
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: "获取验证码"
                                color: "#F79900"
                                opacity: view.store.submitting ? 0.4 : 1
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                                PressArea {
                                    anchors.fill: parent
                                    anchors.margins: -6
                                    name: "获取验证码"
                                    enabled: !view.store.submitting
                                    onClicked: view.store.fetchCode()
                                }
                            }
                        }
                    }

                    DecoratedTextField {
                        id: newPassword
                        objectName: "newPasswordField"
                        width: form.width
                        hint: "请输入您的新密码"
                        maxLength: 24
                        text: view.store.newPassword.text
                        errorText: view.store.newPassword.errorText
                        echoMode: view.store.showNewPassword ? TextInput.Normal : TextInput.Password
                        field.enabled: !view.store.submitting
                        Connections {
                            target: newPassword.field
                            function onTextEdited() {
                                view.store.newPassword.text = newPassword.field.text
                                view.store.fieldEdited()
                            }
                        }
                        Icon {
                            name: view.store.showNewPassword ? "visibility_off" : "visibility"
                            size: 20
                            color: "#999999"
                            PressArea {
                                name: "显示或隐藏密码"
                                anchors.fill: parent
                                anchors.margins: -8
                                onClicked: view.store.toggleNewPasswordVisibility()
                            }
                        }
                    }

                    GradientActionButton {
                        objectName: "submitButton"
                        width: form.width
                        text: view.store.submitText
                        isLoading: view.store.submitting
                        hasAction: view.store.submitEnabled
                        onClicked: view.store.submit()
                    }
                }
            }
            InformationTextBox {
                width: parent.width
                text: view.store.tipText
            }
        }
    }
}
