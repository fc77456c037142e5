import QtQuick
import QtQuick.Controls.Basic
import Pomarel.Ui
import Pomarel.Account

// "密码修改": the account, the old and the new password, the unbind check box, the button.
Rectangle {
    id: view
    required property ChangePasswordStore store
    color: Ui.theme.pageBackground
    Component.onCompleted: store.viewBuilt()

    AppBar {
        id: bar
        anchors { top: parent.top; left: parent.left; right: parent.right }
        title: "密码修改"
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
            y: 20
            width: parent.width - 32
            spacing: 12

            Text {
                objectName: "accountLine"
                width: parent.width
                text: view.store.accountLine
                color: Ui.theme.mutedText
                font.pixelSize: 13
                elide: Text.ElideRight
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
                        id: oldPassword
                        objectName: "oldPasswordField"
                        width: form.width
                        hint: "请输入您的旧密码"
                        maxLength: 24
                        text: view.store.oldPassword.text
                        errorText: view.store.oldPassword.errorText
                        echoMode: view.store.showOldPassword ? TextInput.Normal : TextInput.Password
                        field.enabled: !view.store.submitting
                        Connections {
                            target: oldPassword.field
                            function onTextEdited() {
                                view.store.oldPassword.text = oldPassword.field.text
                            }
                        }
                        onAccepted: newPassword.field.forceActiveFocus()
                        Icon {
                            name: view.store.showOldPassword ? "visibility_off" : "visibility"
                            size: 20
                            color: "#999999"
                            PressArea {
                                name: "显示或隐藏密码"
                                anchors.fill: parent
                                anchors.margins: -8
                                onClicked: view.store.toggleOldPasswordVisibility()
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
                            }
                        }
                        onAccepted: view.store.submit()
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
                    Item {
                        width: form.width
                        height: 32
                        Row {
                            id: unbindRow
                            objectName: "unbindOthers"
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 6
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: view.store.unbindOthers ? "check_box" : "check_box_outline_blank"
                                size: 20
                                color: "#F79900"
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "解绑其他设备"
                                color: Ui.theme.normalText
                                font.pixelSize: 13
                            }
                        }
                        PressArea {
                            role: Accessible.CheckBox
                            name: "解绑其他设备"
                            checkable: true
                            checked: view.store.unbindOthers
                            x: unbindRow.x
                            width: unbindRow.width
                            height: parent.height
                            onClicked: view.store.toggleUnbindOthers()
                        }
                        Text {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: "忘记密码？"
                            color: "#F79900"
                            font.pixelSize: 13
                            PressArea {
                                anchors.fill: parent
                                anchors.margins: -6
                                name: "忘记密码？"
                                onClicked: view.store.openForgetPassword()
                            }
                        }
                    }
                    GradientActionButton {
                        objectName: "submitButton"
                        width: form.width
                        text: "提交修改"
                        isLoading: view.store.submitting
                        hasAction: !view.store.submitting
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
