import QtQuick
import QtQuick.Controls.Basic
import Pomarel.Ui
import Pomarel.Store

// The account card: avatar, identifier, the temporary password (or the traffic cycle), the plan
// time and one small button. `card` is the host page's UserInfoCardModel; 88 high on the product home,
// 110 on the card picture of the user home.
Rectangle {
    id: root
    required property UserInfoCardModel card
    implicitHeight: card.onProductHome ? 88 : 110
    color: Ui.theme.card
    radius: card.onProductHome ? 0 : 12

    CopyMenu {
        id: copyMenu
        property string what
        onCopied: copyMenu.what === "email" ? root.card.copyEmail() : root.card.copyPassword()
    }

    Rectangle {
        id: avatar
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        width: 40
        height: 40
        radius: 20
        gradient: Gradient {
            GradientStop { position: 0; color: "#FFDA23" }
            GradientStop { position: 1; color: "#FFBB33" }
        }
        Icon { anchors.centerIn: parent; name: "person"; size: 26; color: "white" }
    }

    Column {
        anchors {
            left: avatar.right; leftMargin: 12
            right: button.visible ? button.left : parent.right; rightMargin: 12
            verticalCenter: parent.verticalCenter
        }
        spacing: 4
        Text {
            objectName: "userInfoEmail"
            width: parent.width
            text: root.card.email
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            color: Ui.theme.normalText
            font.pixelSize: 15
            font.weight: Font.Bold
            elide: Text.ElideRight
            MouseArea {
                id: emailArea
                anchors.fill: parent
                Accessible.role: Accessible.StaticText
                Accessible.name: root.card.email
                onPressAndHold: mouse => { copyMenu.what = "email"; copyMenu.popup(emailArea, mouse.x, mouse.y) }
            }
        }
        Item {
            objectName: "userInfoSecondLine"
            width: parent.width
            height: second.implicitHeight
            Row {
                spacing: 4
                Text {
                    id: second
                    width: Math.min(implicitWidth, root.width - 200)
                    text: root.card.secondLine
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    color: Ui.theme.mutedText
                    font.pixelSize: 12
                    elide: Text.ElideRight
                }
                Icon {
                    id: eye
                    visible: root.card.passwordLine
                    name: root.card.passwordShown ? "visibility_off" : "visibility"
                    size: 16
                    color: Ui.theme.mutedText
                }
            }
            // The password line toggles its visibility; a long press offers to copy it.
            PressArea {
                id: passwordArea
                anchors.fill: parent
                name: "显示或隐藏密码"
                enabled: root.card.passwordLine
                onClicked: root.card.togglePassword()
                onPressAndHold: mouse => { copyMenu.what = "password"; copyMenu.popup(passwordArea, mouse.x, mouse.y) }
            }
        }
        Text {
            objectName: "userInfoVipTime"
            width: parent.width
            text: root.card.vipTimeText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            color: Ui.theme.bodyText
            font.pixelSize: 12
            elide: Text.ElideRight
        }
    }

    Rectangle {
        id: button
        objectName: "userInfoButton"
        visible: root.card.showButton
        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        width: 80
        height: 32
        radius: 16
        color: "transparent"
        border.color: "#F79900"
        border.width: 1
        Text {
            anchors.centerIn: parent
            width: parent.width - 8
            text: root.card.buttonText
            color: "#F79900"
            font.pixelSize: 13
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
        }
        PressArea {
            anchors.fill: parent
            name: root.card.buttonText
            cursorShape: Qt.PointingHandCursor
            onClicked: root.card.pressButton()
        }
    }
}
