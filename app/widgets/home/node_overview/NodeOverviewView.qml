import QtQuick
import Pomarel.Ui
import Pomarel.Home

// The "节点" tab: the chosen node with the connection state, then every group and its nodes.
Rectangle {
    id: root
    required property NodeOverviewStore store
    color: Ui.theme.pageBackground
    Component.onCompleted: store.viewBuilt()
    readonly property color cardColor: Ui.theme.dark ? "#1E1E1E" : "#FFFFFF"

    PullToRefreshListView {
        id: list
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        bottomMargin: 40
        clip: true
        model: root.store.rows
        refreshing: root.store.refreshing
        serverTime: root.store.serverTime
        onRefreshRequested: root.store.pullToRefresh()

        header: Column {
            width: list.width
            spacing: 14
            bottomPadding: 4
            Text {
                topPadding: 24
                text: "节点"
                color: Ui.theme.largeTitle
                font.pixelSize: 28
                font.weight: Font.Bold
            }
            Rectangle {
                width: parent.width
                height: 76
                radius: 14
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "#FFDA23" }
                    GradientStop { position: 1; color: "#FFBB33" }
                }
                Rectangle {
                    id: flagFrame
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 44
                    height: 44
                    radius: 22
                    color: "white"
                    NodeFlagIcon {
                        anchors.centerIn: parent
                        width: 28
                        height: 21
                        record: root.store.selectedRecord
                    }
                    Icon {
                        anchors.centerIn: parent
                        visible: root.store.selectedName === "未选择节点"
                        name: "public"
                        size: 26
                        color: "#F79900"
                    }
                }
                Column {
                    anchors.left: flagFrame.right
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3
                    Text {
                        text: "当前节点"
                        color: "#5C4A12"
                        font.pixelSize: 12
                    }
                    Text {
                        text: root.store.selectedName
                        color: "#0B0B0B"
                        font.pixelSize: 17
                        font.weight: Font.DemiBold
                    }
                }
                Rectangle {
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: stateText.implicitWidth + 20
                    height: 26
                    radius: 13
                    color: "white"
                    Text {
                        id: stateText
                        anchors.centerIn: parent
                        text: root.store.connectionText
                        color: root.store.connectionColor
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                }
            }
        }

        delegate: Item {
            id: row
            required property var modelData
            width: list.width
            height: modelData.kind === "group" ? 46 : 56

            Row {
                visible: row.modelData.kind === "group"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                spacing: 8
                Text {
                    text: row.modelData.name
                    color: Ui.theme.secondaryTitle
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                Text {
                    anchors.baseline: parent.children[0].baseline
                    text: row.modelData.count || ""
                    color: Ui.theme.mutedText
                    font.pixelSize: 12
                }
            }

            // A node row: the rows of one group form one rounded card.
            CornerBox {
                visible: row.modelData.kind === "node"
                anchors.fill: parent
                color: root.cardColor
                corners: row.modelData.corners || ({})

                NodeFlagIcon {
                    id: flag
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 26
                    height: 19
                    record: row.modelData.record
                }
                Text {
                    id: nodeName
                    anchors.left: flag.right
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.name
                    color: Ui.theme.normalText
                    font.pixelSize: 15
                }
                Row {
                    anchors.left: nodeName.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    leftPadding: 6
                    Repeater {
                        model: row.modelData.tags || []
                        AutoColorTextTag {
                            required property var modelData
                            text: modelData
                        }
                    }
                }
                Icon {
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.modelData.selected === true
                    name: "check_circle"
                    size: 20
                    color: "#F79900"
                }
                Rectangle {
                    anchors.left: nodeName.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 1
                    color: Ui.theme.outline
                    visible: !(row.modelData.corners && row.modelData.corners.bottomLeft > 0)
                }
            }
        }
    }

    Text {
        anchors.centerIn: parent
        visible: root.store.rows.length === 0
        text: root.store.emptyText
        color: Ui.theme.mutedText
        font.pixelSize: 14
    }
}
