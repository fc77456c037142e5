import QtQuick
import QtQuick.Controls.Basic
import Pomarel.Ui

// "连接设置": proxy modes, the other settings, and the hidden developer section.
Rectangle {
    id: view
    required property var store
    color: Ui.theme.pageBackground
    Component.onCompleted: store.viewBuilt()

    AppBar {
        id: bar
        anchors { top: parent.top; left: parent.left; right: parent.right }
        title: "连接设置"
        onBackClicked: view.store.back()
        MouseArea {
            // Taps on the title count towards developer mode.
            parent: bar
            anchors.centerIn: parent
            width: 140
            height: bar.height
            onClicked: view.store.tapTitle()
        }
    }

    Flickable {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        contentHeight: content.height + 40
        clip: true

        Column {
            id: content
            width: parent.width
            spacing: 0

            component SectionTitle: Text {
                leftPadding: 16
                topPadding: 18
                bottomPadding: 8
                color: Ui.theme.secondaryTitle
                font.pixelSize: 13
            }

            SectionTitle { text: "代理模式" }
            Rectangle {
                x: 12
                width: parent.width - 24
                height: modes.height
                radius: 12
                color: Ui.theme.card
                clip: true
                Column {
                    id: modes
                    width: parent.width
                    Repeater {
                        model: view.store.modes
                        Item {
                            required property var modelData
                            required property int index
                            width: modes.width
                            height: 72
                            Rectangle {
                                anchors.fill: parent
                                color: modeArea.pressed ? Ui.theme.highlight : "transparent"
                            }
                            Image {
                                visible: modelData.chosen
                                anchors { left: parent.left; top: parent.top }
                                width: 18
                                height: 18
                                source: Ui.asset("assets/images/node_chosen.png")
                                sourceSize: Qt.size(36, 36)
                            }
                            Image {
                                id: modeImage
                                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                                width: 36
                                height: 36
                                source: Ui.asset(modelData.image)
                                sourceSize: Qt.size(72, 72)
                            }
                            Column {
                                anchors { left: modeImage.right; leftMargin: 12; right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                                spacing: 4
                                Row {
                                    spacing: 6
                                    Text {
                                        text: modelData.name
                                        color: Ui.theme.normalText
                                        font.pixelSize: 15
                                        font.weight: Font.DemiBold
                                    }
                                    AutoColorTextTag {
                                        anchors.verticalCenter: parent.verticalCenter
                                        visible: modelData.nameTag !== ""
                                        text: modelData.nameTag
                                    }
                                }
                                Text {
                                    width: parent.width
                                    text: modelData.description
                                    color: "#999999"
                                    font.pixelSize: 12
                                    wrapMode: Text.WordWrap
                                }
                            }
                            Rectangle {
                                visible: index < view.store.modes.length - 1
                                anchors { left: parent.left; leftMargin: 64; right: parent.right; bottom: parent.bottom }
                                height: 0.6
                                color: Ui.theme.divider
                            }
                            MouseArea {
                                id: modeArea
                                anchors.fill: parent
                                Accessible.role: Accessible.RadioButton
                                Accessible.name: modelData.name
                                Accessible.checkable: true
                                Accessible.checked: !!modelData.chosen
                                Accessible.onPressAction: view.store.setProxyMode(modelData.mode)
                                cursorShape: Qt.PointingHandCursor
                                onClicked: view.store.setProxyMode(modelData.mode)
                            }
                        }
                    }
                }
            }

            SectionTitle {
                text: "其他设置"
                visible: view.store.otherRows.any
            }
            Rectangle {
                x: 12
                width: parent.width - 24
                height: others.height
                visible: view.store.otherRows.any
                radius: 12
                color: Ui.theme.card
                clip: true
                Column {
                    id: others
                    width: parent.width
                    SettingsRow {
                        width: parent.width
                        visible: view.store.otherRows.allowLanConnect
                        title: "允许来自局域网的连接"
                        subtitle: view.store.allowLanSubtitle
                        hasSwitch: true
                        checked: view.store.allowLanConnect
                        onToggled: on => view.store.setAllowLanConnect(on)
                    }
                    SettingsRow {
                        width: parent.width
                        visible: view.store.otherRows.autoConnectOnOpen
                        title: "打开Pomarel后自动连接"
                        subtitle: "将会自动选择上一次连接的节点，启动代理"
                        hasSwitch: true
                        checked: view.store.autoConnectOnOpen
                        onToggled: on => view.store.setAutoConnectOnOpen(on)
                    }
                    SettingsRow {
                        objectName: "openOnStartRow"
                        width: parent.width
                        visible: view.store.otherRows.openOnStart
                        title: "开机自动启动"
                        subtitle: "登录桌面后在托盘中启动Pomarel"
                        hasSwitch: true
                        checked: view.store.openOnStart
                        onToggled: on => view.store.setOpenOnStart(on)
                    }
                    SettingsRow {
                        width: parent.width
                        visible: view.store.otherRows.setProxyToTelegram
                        title: "设置代理到 Telegram"
                        subtitle: "将打开 Telegram 并设置Pomarel的代理"
                        onPressed: view.store.tapSetProxyToTelegram()
                    }
                    SettingsRow {
                        width: parent.width
                        visible: view.store.otherRows.copyHttpProxies
                        title: "复制终端HTTP代理命令"
                        subtitle: "复制后在终端执行，方便运行命令时使用代理"
                        buttonText: "复制"
                        onPressed: view.store.tapCopyHttpProxies()
                    }
                    SettingsRow {
                        width: parent.width
                        visible: view.store.otherRows.copySubscribeLink
                        title: "第三方客户端订阅"
                        subtitle: "支持Clash/Shadowrocket等兼容Trojan协议的客户端"
                        buttonText: "查看"
                        onPressed: view.store.openSubscribe()
                    }
                }
            }

            SectionTitle {
                text: "开发者选项"
                visible: view.store.developerSection
            }
            Rectangle {
                x: 12
                width: parent.width - 24
                height: forced.height
                visible: view.store.developerSection
                radius: 12
                color: Ui.theme.card
                clip: true
                SettingsRow {
                    id: forced
                    width: parent.width
                    color: "transparent"
                    title: "指定接口地址"
                    subtitle: view.store.forcedApiUrl
                    buttonText: "编辑"
                    onPressed: view.store.pressEditForcedApiUrl()
                }
            }
        }
    }
}
