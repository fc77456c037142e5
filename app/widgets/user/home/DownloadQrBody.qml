import QtQuick
import Pomarel.Ui

// The body of the download dialog: the heading, the QR code of the download address and how to
// use it.
Column {
    id: root
    required property string address
    width: parent ? parent.width : 300
    spacing: 10
    leftPadding: 10
    rightPadding: 10
    bottomPadding: 15

    Text {
        width: root.width - 20
        horizontalAlignment: Text.AlignHCenter
        text: "下载手机App"
        color: Ui.theme.normalText
        font.pixelSize: 20
        font.weight: Font.DemiBold
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 12
        maximumLineCount: 1
    }
    Item { width: 1; height: 20 }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 152
        height: 152
        color: "white"
        QrCode {
            objectName: "downloadQr"
            anchors.centerIn: parent
            width: 140
            height: 140
            text: root.address
            mark: "qrc:/Pomarel/Ui/images/logo.svg"
            markSize: 22
        }
    }
    Text {
        width: root.width - 20
        horizontalAlignment: Text.AlignHCenter
        text: "手机系统浏览器扫一扫，前往下载"
        color: Ui.theme.mutedText
        font.pixelSize: 14
        wrapMode: Text.Wrap
    }
}
