import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import Pomarel.Ui
import Pomarel.User

// "好友邀请": the poster with the invite code and the invitation link, the rules, and the buttons
// that copy the invitation and save the poster as a picture.
Rectangle {
    id: view
    required property InviteStore store
    color: Ui.theme.pageBackground
    Component.onCompleted: store.viewBuilt()

    AppBar {
        id: bar
        anchors { top: parent.top; left: parent.left; right: parent.right }
        title: "好友邀请"
        onBackClicked: view.store.back()
        TextAction {
            objectName: "billButton"
            text: "权益记录"
            onClicked: view.store.openBill()
        }
    }

    // A save dialog that completes the name with ".png" itself; the page asks before replacing a
    // file, once the name is final, so the dialog does not ask about the name as typed.
    FileDialog {
        id: saver
        objectName: "posterChooser"
        title: "保存邀请海报"
        fileMode: FileDialog.SaveFile
        acceptLabel: "保存"
        rejectLabel: "取消"
        defaultSuffix: "png"
        nameFilters: ["PNG 图片 (*.png)"]
        options: FileDialog.DontConfirmOverwrite
        onAccepted: {
            const chosen = selectedFile;
            if (!poster.grabToImage(result => view.store.savePoster(chosen, result.image)))
                view.store.savePoster(chosen, undefined);
        }
    }

    Flickable {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        contentHeight: column.height + 100
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: parent.width

            Rectangle {
                id: poster
                objectName: "poster"
                width: parent.width
                height: posterColumn.height
                color: "white"
                Column {
                    id: posterColumn
                    width: parent.width
                    Row {
                        leftPadding: 32
                        topPadding: 13
                        bottomPadding: 10
                        spacing: 6
                        Icon { name: "public"; size: 22; color: "#F69D21" }
                        Text { text: "Pomarel"; color: "#2C2C2C"; font.pixelSize: 18; font.weight: Font.Bold }
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        bottomPadding: 5
                        text: "邀请好友  一起畅享"
                        color: "#FA6400"
                        font.pixelSize: 30
                        font.weight: Font.Black
                    }
                    GradientActionButton {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 25 + view.width * 0.035 * view.store.subtitle.length
                        height: 26
                        btnFontSize: 13
                        hasAction: false
                        text: view.store.subtitle
                    }
                    Item {
                        width: parent.width
                        height: 150
                        Icon {
                            anchors.centerIn: parent
                            name: "card_giftcard"
                            size: 110
                            color: "#FFBB33"
                        }
                    }
                    Rectangle {
                        width: parent.width
                        height: block.height + 30
                        color: "#C2DEFF"
                        Column {
                            id: block
                            width: parent.width
                            topPadding: 5
                            spacing: 5
                            Row {
                                anchors.horizontalCenter: parent.horizontalCenter
                                Text { text: "邀请码："; color: "#2C2C2C"; font.pixelSize: 16; font.weight: Font.Bold }
                                Text {
                                    objectName: "inviteCode"
                                    text: view.store.inviteCode
                                    textFormat: Text.PlainText
                                    color: "#FA6400"
                                    font.pixelSize: 18
                                    font.weight: Font.ExtraBold
                                    font.letterSpacing: 1.1
                                    MouseArea {
                                        id: codeArea
                                        anchors.fill: parent
                                        Accessible.role: Accessible.StaticText
                                        Accessible.name: "邀请码 " + view.store.inviteCode
                                        onPressAndHold: mouse => codeMenu.popup(codeArea, mouse.x, mouse.y)
                                    }
                                    CopyMenu {
                                        id: codeMenu
                                        onCopied: view.store.copyInviteCode()
                                    }
                                }
                            }
                            Rectangle {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 120
                                height: 120
                                radius: 8
                                color: "white"
                                // The QR code of the invitation link goes in this slot.
                                Loader {
                                    objectName: "inviteQrSlot"
                                    anchors.centerIn: parent
                                    width: 100
                                    height: 100
                                    sourceComponent: QrCode {
                                        objectName: "inviteQr"
                                        text: view.store.linkRawText
                                        mark: "qrc:/Pomarel/Ui/images/logo.svg"
                                        markSize: 14
                                        // The white box around it is the margin: the code fills its 100 px.
                                        quietZone: 0
                                    }
                                }
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: "扫一扫，访问自由互联网"
                                color: "#0B0B0B"
                                font.pixelSize: 10
                                font.weight: Font.DemiBold
                                font.letterSpacing: 0.56
                            }
                        }
                    }
                }
            }

            Item {
                width: parent.width
                height: rules.height + 20
                InformationTextBox {
                    id: rules
                    x: 10
                    y: 10
                    width: parent.width - 20
                    text: view.store.ruleText
                    style: "ORANGE"
                }
            }
        }
    }

    Row {
        anchors { bottom: parent.bottom; bottomMargin: 25; horizontalCenter: parent.horizontalCenter }
        spacing: 20
        GradientActionButton {
            objectName: "copyInviteButton"
            width: view.width * 0.42
            height: 44
            btnFontSize: 14
            text: "复制邀请链接"
            onClicked: view.store.copyInviteLinkText()
        }
        GradientActionButton {
            objectName: "savePosterButton"
            width: view.width * 0.42
            height: 44
            btnFontSize: 14
            gradientStyle: "WHITE_FLAT"
            text: "保存邀请海报"
            onClicked: {
                saver.selectedFile = view.store.posterSuggestion;
                saver.open();
            }
        }
    }
}
