import QtQuick
import Pomarel.Ui
import Pomarel.Store

// "/product/paying" opened by its route: the paying page on a page of its own.
Rectangle {
    id: view
    required property PayingStore store
    color: Ui.theme.pageBackground
    Component.onCompleted: store.viewBuilt()

    AppBar {
        id: bar
        anchors { top: parent.top; left: parent.left; right: parent.right }
        title: "订单支付"
        onBackClicked: view.store.back()
    }
    Column {
        anchors { top: bar.bottom; topMargin: 40; horizontalCenter: parent.horizontalCenter }
        width: Math.min(parent.width - 48, 360)
        spacing: 20
        PayingContent {
            width: parent.width
            store: view.store
        }
        GradientActionButton {
            width: parent.width
            text: "支付遇到问题"
            gradientStyle: "WHITE_OUTLINE"
            onClicked: view.store.paymentQuestion()
        }
    }
}
