import QtQuick
import Pomarel.Ui

// Renders the open modal dialogs of Ui.dialogs, newest on top: a 54% black barrier and a centred
// card that enters in 300 ms (from the bottom, from the top, or scaling up).
Item {
    id: overlay
    visible: Ui.dialogs.count > 0

    Repeater {
        model: Ui.dialogs.dialogs
        delegate: Item {
            id: layer
            required property int dialogId
            required property string header
            required property string headerIcon
            required property color headerFrom
            required property color headerTo
            required property color stockColor
            required property string title
            required property string body
            required property real bodyFontSize
            required property string copyContent
            required property url bodyComponent
            required property var bodyProperties
            required property string buttons
            required property string yesText
            required property string yesStyle
            required property string noText
            required property string okText
            required property color okColor
            required property string cancelText
            required property color cancelColor
            required property color stockLabel
            required property string entry
            required property bool covered

            // Under a page pushed after it opened: not drawn until that page goes.
            visible: !covered
            width: overlay.width
            height: overlay.height
            property real shown: 0
            Component.onCompleted: {
                shown = 1;
                Qt.callLater(layer.takeFocus);
            }
            // The open dialog holds the keyboard focus (a field of its body may have taken it
            // already); Esc reaches the root view from here.
            function takeFocus() {
                for (let i = layer.Window.activeFocusItem; i; i = i.parent)
                    if (i === layer)
                        return;
                layer.forceActiveFocus();
            }
            Behavior on shown { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }

            Rectangle {
                anchors.fill: parent
                color: "#000000"
                opacity: 0.54 * layer.shown
                // The barrier takes the hover too: nothing under it shows a tooltip.
                MouseArea {
                    objectName: "dialogBarrier"
                    anchors.fill: parent
                    Accessible.role: Accessible.Button
                    Accessible.name: "关闭对话框"
                    Accessible.onPressAction: Ui.dialogs.tapOutside(layer.dialogId)
                    hoverEnabled: true
                    onClicked: Ui.dialogs.tapOutside(layer.dialogId)
                }
            }

            Rectangle {
                id: card
                objectName: "dialogCard"
                width: Math.min(layer.width - 48, 360)
                height: content.implicitHeight + 40
                x: (layer.width - width) / 2
                readonly property real restY: (layer.height - height) / 2
                y: layer.entry === "fromBottom" ? restY + (layer.height - restY) * (1 - layer.shown)
                 : layer.entry === "fromTop" ? restY - (restY + height) * (1 - layer.shown)
                 : restY
                scale: layer.entry === "scale" ? 0.85 + 0.15 * layer.shown : 1
                opacity: layer.entry === "scale" ? layer.shown : 1
                radius: 16
                color: Ui.theme.dark ? "#1E1E1E" : "#FFFFFF"
                Accessible.role: Accessible.Dialog
                Accessible.name: layer.title !== "" ? layer.title : layer.body
                // Presses on the card never reach the barrier.
                MouseArea { anchors.fill: parent }

                Column {
                    id: content
                    x: 20
                    y: 20
                    width: card.width - 40
                    spacing: 15

                    DiyHead {
                        id: diyHead
                        visible: layer.header === "custom"
                        anchors.horizontalCenter: parent.horizontalCenter
                        icon: layer.headerIcon
                        from: layer.headerFrom
                        to: layer.headerTo
                    }
                    Rectangle {
                        id: stockHead
                        visible: layer.header === "info" || layer.header === "success" || layer.header === "warning"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 72
                        height: 72
                        radius: 36
                        color: Qt.rgba(layer.stockColor.r, layer.stockColor.g, layer.stockColor.b, 0.12)
                        Icon {
                            anchors.centerIn: parent
                            name: layer.headerIcon
                            size: 48
                            color: layer.stockColor
                        }
                    }
                    TitleAndBody {
                        width: parent.width
                        // The window less the card's padding, a margin and everything else the card holds.
                        maxHeight: layer.height - 64
                                   - (diyHead.visible ? diyHead.height + content.spacing : 0)
                                   - (stockHead.visible ? stockHead.height + content.spacing : 0)
                                   - (yesNo.visible ? yesNo.height + content.spacing : 0)
                                   - (okCancel.visible ? okCancel.height + content.spacing : 0)
                        visible: layer.bodyComponent.toString() === "" && (layer.title !== "" || layer.body !== "")
                        title: layer.title
                        body: layer.body
                        bodyFontSize: layer.bodyFontSize
                        canCopy: layer.copyContent !== ""
                        onCopyRequested: Ui.dialogs.copyContent(layer.dialogId)
                    }
                    Loader {
                        id: customBody
                        width: parent.width
                        active: layer.bodyComponent.toString() !== ""
                        Component.onCompleted: if (active) setSource(layer.bodyComponent, layer.bodyProperties)
                        Connections {
                            target: customBody.item
                            ignoreUnknownSignals: true
                            function onFinished(key) { Ui.dialogs.press(layer.dialogId, key) }
                        }
                    }
                    YesNoButton {
                        id: yesNo
                        visible: layer.buttons === "yesNo" && layer.yesText !== ""
                        width: parent.width
                        yesText: layer.yesText
                        noText: layer.noText
                        yesStyle: layer.yesStyle
                        onYes: Ui.dialogs.press(layer.dialogId, "yes")
                        onNo: Ui.dialogs.press(layer.dialogId, "no")
                    }
                    Row {
                        id: okCancel
                        visible: layer.buttons === "okCancel"
                        width: parent.width
                        spacing: 12
                        bottomPadding: 5
                        StockButton {
                            objectName: "dialogCancelButton"
                            visible: layer.cancelText !== ""
                            width: (parent.width - parent.spacing) / 2
                            text: layer.cancelText
                            fill: layer.cancelColor
                            label: layer.stockLabel
                            onClicked: Ui.dialogs.press(layer.dialogId, "cancel")
                        }
                        StockButton {
                            objectName: "dialogOkButton"
                            width: layer.cancelText !== "" ? (parent.width - parent.spacing) / 2 : parent.width
                            text: layer.okText
                            fill: layer.okColor
                            label: layer.stockLabel
                            onClicked: Ui.dialogs.press(layer.dialogId, "ok")
                        }
                    }
                }
            }
        }
    }
}
