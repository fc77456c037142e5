import QtQuick
import Pomarel.Ui

// The body of the dialog after copying the invitation: the line that says so, the copied text in
// its grey box and the WeChat button. The button opens WeChat and leaves the dialog open, so the
// text stays in view while the user pastes it.
Column {
    id: root
    required property string copiedText
    // "yes": the WeChat button; the dialog stays open on it.
    signal finished(string key)
    width: parent ? parent.width : 300
    leftPadding: 10
    rightPadding: 10
    bottomPadding: 15
    spacing: 10

    Text {
        width: root.width - 20
        horizontalAlignment: Text.AlignHCenter
        text: "邀请内容已复制"
        color: Ui.theme.normalText
        font.pixelSize: 20
        font.weight: Font.DemiBold
    }
    InformationTextBox {
        objectName: "inviteCopiedText"
        width: root.width - 20
        style: "GRAY"
        text: root.copiedText
    }
    GradientActionButton {
        objectName: "wechatButton"
        width: root.width - 20
        height: 44
        gradientStyle: "GREEN"
        image: Ui.asset("assets/images/wechat_white.png")
        text: "去微信粘贴给好友"
        onClicked: root.finished("yes")
    }
}
