import QtQuick
import Pomarel.Ui
import Pomarel.Store

// The paying dialog's body: the paying page, then "关闭" (closes the dialog and with it the page)
// and "支付遇到问题" (the payment explanation above, the dialog stays).
Column {
    id: root
    required property PayingStore store
    signal finished(string key)
    width: parent ? parent.width : 300
    spacing: 16

    PayingContent {
        width: root.width
        store: root.store
    }
    YesNoButton {
        width: root.width
        yesText: "关闭"
        noText: "支付遇到问题"
        onYes: root.finished("close")
        onNo: root.store.paymentQuestion()
    }
}
