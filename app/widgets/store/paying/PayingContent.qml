import QtQuick
import Pomarel.Ui
import Pomarel.Store

// What the paying page shows: title, countdown, the QR code in QR mode, the hint, and the link
// that opens the payment page again.
Column {
    id: root
    required property PayingStore store
    spacing: 10

    Text {
        objectName: "payingTitle"
        width: root.width
        text: root.store.payingTitle
        Accessible.role: Accessible.Heading
        Accessible.name: text
        color: Ui.theme.normalText
        font.pixelSize: 22
        font.weight: Font.Bold
        horizontalAlignment: Text.AlignHCenter
    }
    Text {
        objectName: "payingCountdown"
        width: root.width
        text: root.store.countdownText
        color: root.store.timedOut ? "#E50914" : Ui.theme.normalText
        font.pixelSize: 16
        font.weight: Font.Bold
        horizontalAlignment: Text.AlignHCenter
    }
    // An order that ran out is not to be paid any more: its code goes.
    Rectangle {
        visible: root.store.qrMode && !root.store.timedOut
        anchors.horizontalCenter: parent.horizontalCenter
        width: 166
        height: 166
        radius: 8
        color: "white"
        border.color: "#E6E6E6"
        QrCode {
            objectName: "payingQrCode"
            anchors.centerIn: parent
            width: 150
            height: 150
            text: root.store.qrText
            mark: root.store.qrMark
            markSize: 24
        }
        Text {
            visible: root.store.qrText === ""
            anchors.centerIn: parent
            text: "支付链接无效"
            color: "#E50914"
            font.pixelSize: 13
        }
    }
    Text {
        objectName: "payingTips"
        width: root.width
        text: root.store.tips
        color: Ui.theme.mutedText
        font.pixelSize: 13
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
    Text {
        objectName: "payingReopen"
        visible: root.store.showReopen
        anchors.horizontalCenter: parent.horizontalCenter
        text: "未打开支付页面？重新打开"
        color: "#15C073"
        font.pixelSize: 14
        PressArea {
            anchors.fill: parent
            name: "重新打开支付页面"
            cursorShape: Qt.PointingHandCursor
            onClicked: root.store.reopen()
        }
    }
}
