import QtQuick
import Pomarel.Ui
import Pomarel.Store

// The store: the account card, the plan levels as tabs, the cards of the selected level, its
// privileges, the payment methods of the selected plan, and the buy button fixed at the bottom.
Rectangle {
    id: view
    required property ProductStore store
    color: Ui.theme.pageBackground
    Component.onCompleted: store.viewBuilt()

    readonly property color orange: "#F79900"

    AppBar {
        id: bar
        anchors { top: parent.top; left: parent.left; right: parent.right }
        title: view.store.title
        onBackClicked: view.store.back()
    }

    PullToRefreshListView {
        id: list
        objectName: "productList"
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: buyBar.top }
        model: 1
        serverTime: view.store.serverTime
        onRefreshRequested: view.store.pullToRefresh()
        property int refreshDone: view.store.refreshDone
        onRefreshDoneChanged: list.endRefresh(false)

        delegate: Column {
            width: list.width
            spacing: 10
            bottomPadding: 16

            UserInfoCard {
                objectName: "userInfoCard"
                width: parent.width
                card: view.store.userInfo
            }

            // The plan levels.
            Row {
                id: tabRow
                objectName: "productTabs"
                width: parent.width
                height: 44
                Repeater {
                    model: view.store.tabs
                    Item {
                        required property int index
                        required property string label
                        required property bool selected
                        objectName: "productTab_" + index
                        width: tabRow.width / Math.max(1, view.store.tabs.count)
                        height: tabRow.height
                        Text {
                            anchors.centerIn: parent
                            width: parent.width - 8
                            text: label
                            color: selected ? view.orange : Ui.theme.bodyText
                            font.pixelSize: 15
                            font.weight: selected ? Font.Bold : Font.Normal
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                        }
                        Rectangle {
                            visible: selected
                            anchors { bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
                            width: 28
                            height: 4
                            radius: 2
                            color: view.orange
                        }
                        PressArea {
                            anchors.fill: parent
                            role: Accessible.PageTab
                            name: label
                            selected: parent.selected
                            onClicked: view.store.selectTab(index)
                        }
                    }
                }
            }

            // The cards of the selected level: 90 % wide, the neighbours peek in.
            Item {
                width: parent.width
                height: 125
                Text {
                    visible: view.store.emptyGroupText !== ""
                    anchors.centerIn: parent
                    text: view.store.emptyGroupText
                    color: Ui.theme.mutedText
                    font.pixelSize: 13
                }
                ListView {
                    id: pager
                    objectName: "productCards"
                    anchors.fill: parent
                    orientation: ListView.Horizontal
                    model: view.store.cards
                    spacing: 5
                    clip: true
                    snapMode: ListView.SnapOneItem
                    highlightRangeMode: ListView.StrictlyEnforceRange
                    preferredHighlightBegin: width * 0.05
                    preferredHighlightEnd: width * 0.95
                    highlightMoveDuration: 200
                    boundsBehavior: Flickable.StopAtBounds
                    currentIndex: view.store.pagerIndex
                    // Only a turn by the user selects: a new group's cards move the pager by themselves.
                    onMovementEnded: if (currentIndex >= 0 && currentIndex !== view.store.pagerIndex) view.store.selectProduct(currentIndex)
                    delegate: Item {
                        required property int index
                        required property string title
                        required property string promoteText
                        required property string promoteTips
                        required property string price
                        required property string convertText
                        required property string discountText
                        required property url background
                        objectName: "productCard_" + index
                        width: pager.width * 0.9
                        height: pager.height
                        Rectangle {
                            anchors.fill: parent
                            radius: 12
                            color: "#3A3F4B"
                            clip: true
                            Image {
                                anchors.fill: parent
                                source: background
                                sourceSize: Qt.size(width * 2, height * 2)
                                fillMode: Image.PreserveAspectCrop
                            }
                        }
                        Column {
                            anchors { left: parent.left; leftMargin: 16; right: parent.right; rightMargin: 16; top: parent.top; topMargin: 14 }
                            spacing: 4
                            Text {
                                width: parent.width - 60
                                text: title
                                color: "white"
                                font.pixelSize: 17
                                font.weight: Font.Bold
                                elide: Text.ElideRight
                            }
                            Text { text: promoteText; color: "#F2FFFFFF"; font.pixelSize: 12; visible: text !== "" }
                            Text { text: promoteTips; color: "#CCFFFFFF"; font.pixelSize: 12; visible: text !== "" }
                        }
                        Row {
                            anchors { left: parent.left; leftMargin: 16; bottom: parent.bottom; bottomMargin: 12 }
                            spacing: 8
                            Text {
                                text: "￥" + price + "元"
                                color: "#FFDA23"
                                font.pixelSize: 22
                                font.weight: Font.Bold
                            }
                            Text {
                                anchors.baseline: parent.children[0].baseline
                                text: convertText
                                color: "#E6FFFFFF"
                                font.pixelSize: 12
                            }
                        }
                        Rectangle {
                            visible: discountText !== ""
                            anchors { top: parent.top; right: parent.right; topMargin: 10; rightMargin: 10 }
                            width: badge.implicitWidth + 14
                            height: 20
                            radius: 10
                            color: "#15C073"
                            Text { id: badge; anchors.centerIn: parent; text: discountText; color: "white"; font.pixelSize: 11 }
                        }
                    }
                }
            }

            VipPrivilege {
                width: parent.width
                store: view.store
            }

            // The payment methods of the selected plan.
            Column {
                objectName: "paymentMethods"
                width: parent.width
                spacing: 8
                Item {
                    x: 16
                    width: parent.width - 32
                    height: 28
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: view.store.paymentHeading
                        color: Ui.theme.normalText
                        font.pixelSize: 15
                        font.weight: Font.Bold
                    }
                    Row {
                        objectName: "paymentQuestion"
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        spacing: 2
                        Text { text: "支付遇到问题"; color: Ui.theme.mutedText; font.pixelSize: 12 }
                        Icon { name: "info_outline"; size: 14; color: Ui.theme.mutedText }
                    }
                    PressArea {
                        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
                        width: 100
                        name: "支付遇到问题"
                        onClicked: view.store.paymentQuestion()
                    }
                }
                Text {
                    objectName: "noPayments"
                    visible: view.store.noPayments
                    width: parent.width
                    text: "— 此套餐暂无支付方式 —"
                    color: Ui.theme.mutedText
                    font.pixelSize: 13
                    horizontalAlignment: Text.AlignHCenter
                    topPadding: 8
                    bottomPadding: 8
                }
                Repeater {
                    model: view.store.payments
                    Rectangle {
                        required property int index
                        required property string name
                        required property string description
                        required property string discountText
                        required property url icon
                        required property bool selected
                        objectName: "payment_" + index
                        x: 16
                        width: parent.width - 32
                        height: description !== "" ? 60 : 48
                        radius: 10
                        color: Ui.theme.card
                        border.color: selected ? view.orange : "transparent"
                        border.width: 1
                        Image {
                            id: payIcon
                            anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
                            width: 24
                            height: 24
                            sourceSize: Qt.size(48, 48)
                            source: icon
                        }
                        Column {
                            anchors { left: payIcon.right; leftMargin: 10; right: mark.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            spacing: 2
                            Row {
                                spacing: 6
                                Text { text: name; color: Ui.theme.normalText; font.pixelSize: 14; font.weight: Font.Bold }
                                Rectangle {
                                    visible: discountText !== ""
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: tag.implicitWidth + 10
                                    height: 16
                                    radius: 4
                                    color: "#1A15C073"
                                    Text { id: tag; anchors.centerIn: parent; text: discountText; color: "#15C073"; font.pixelSize: 10 }
                                }
                            }
                            Text {
                                visible: description !== ""
                                width: parent.width
                                text: description
                                color: Ui.theme.mutedText
                                font.pixelSize: 12
                                elide: Text.ElideRight
                            }
                        }
                        Icon {
                            id: mark
                            anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                            name: selected ? "radio_button_checked" : "radio_button_unchecked"
                            size: 20
                            color: selected ? view.orange : Ui.theme.mutedText
                        }
                        PressArea {
                            anchors.fill: parent
                            role: Accessible.RadioButton
                            name: parent.name
                            checkable: true
                            checked: parent.selected
                            onClicked: view.store.selectPayment(index)
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: buyBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 72
        color: Ui.theme.bottomBar
        GradientActionButton {
            objectName: "buyButton"
            anchors.centerIn: parent
            width: parent.width - 32
            height: 46
            text: view.store.buyText
            isLoading: view.store.buying
            hasAction: view.store.canBuy
            onClicked: view.store.buy()
        }
    }
}
