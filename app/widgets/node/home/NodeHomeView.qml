import QtQuick
import QtQuick.Controls.Basic
import Pomarel.Ui

// The node home: app bar with the connection, the announcement bar, and the list of node groups.
// Everything shown is decided by the store; presses only dispatch.
Rectangle {
    id: view
    required property var store
    color: Ui.theme.pageBackground
    Component.onCompleted: store.viewBuilt()

    Rectangle {
        id: appBar
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: 56
        color: Ui.theme.appBarBackground

        Row {
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            spacing: 8
            visible: view.store.connected
            NodeFlagIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 30
                height: 22
                record: view.store.selectedNode
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, appBar.width - 200)
                text: view.store.selectedNode.name || ""
                color: Ui.theme.appBarForeground
                font.pixelSize: 17
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
        }
        Image {
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            visible: !view.store.connected
            height: 30
            fillMode: Image.PreserveAspectFit
            source: Ui.asset("assets/images/index_logo.png")
            sourceSize.height: 60
        }
        Row {
            anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
            spacing: 4
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    anchors.right: parent.right
                    text: view.store.modeName
                    color: Ui.theme.appBarForeground
                    font.pixelSize: 13
                }
                Text {
                    anchors.right: parent.right
                    text: view.store.statusText
                    color: view.store.statusColor
                    font.pixelSize: 11
                }
            }
            Item {
                width: 44
                height: 44
                Icon {
                    anchors.centerIn: parent
                    name: "settings"
                    size: 24
                    color: Ui.theme.appBarForeground
                }
                MouseArea {
                    id: settingsArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: view.store.openSettings()
                }
                ToolTip.visible: settingsArea.containsMouse
                ToolTip.text: "连接设置"
            }
        }
    }

    Rectangle {
        id: announcement
        anchors { top: appBar.bottom; left: parent.left; right: parent.right }
        height: view.store.showAnnouncement ? 30 : 0
        visible: view.store.showAnnouncement
        color: "#FFFCF3"
        clip: true

        Icon {
            id: bell
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            name: "campaign"
            size: 18
            color: "#F79900"
        }
        Item {
            id: lane
            anchors { left: bell.right; leftMargin: 6; right: parent.right; rightMargin: 12; top: parent.top; bottom: parent.bottom }
            clip: true
            Text {
                id: marquee
                anchors.verticalCenter: parent.verticalCenter
                text: view.store.announcementText
                color: "#F79900"
                font.pixelSize: 13
                NumberAnimation on x {
                    id: scroll
                    running: announcement.visible && lane.width > 0
                    from: lane.width
                    to: -marquee.implicitWidth
                    duration: Math.max(1, (lane.width + marquee.implicitWidth) / view.store.announcementSpeed * 1000)
                    loops: Animation.Infinite
                }
            }
        }
        MouseArea {
            id: announcementArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: view.store.pressAnnouncement()
        }
        ToolTip.visible: announcementArea.containsMouse
        ToolTip.text: view.store.announcementTooltip
        Connections {
            target: view.store
            function onAnnouncementChangesChanged() { scroll.restart() }
        }
    }

    Item {
        id: body
        anchors { top: announcement.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }

        CenterLoading {
            anchors.fill: parent
            visible: view.store.body === "loading"
        }
        CenterButtonReload {
            anchors.centerIn: parent
            width: Ui.adapt.unit * 400
            visible: view.store.body === "empty"
            text: view.store.emptyText
            onClicked: view.store.reload()
        }

        ListView {
            id: list
            anchors.fill: parent
            visible: view.store.body === "list"
            model: view.store.rows
            reuseItems: true
            cacheBuffer: 400
            boundsBehavior: Flickable.DragOverBounds
            // 0 idle, 1 armed, 2 refreshing, 3 completed
            property int refreshStatus: 0
            readonly property real pull: -contentY - originY

            onPullChanged: {
                if (refreshStatus === 0 || refreshStatus === 1)
                    refreshStatus = pull > 60 ? 1 : 0
            }
            onDraggingChanged: {
                if (!dragging && refreshStatus === 1) {
                    refreshStatus = 2
                    view.store.pullToRefresh()
                }
            }
            Connections {
                target: view.store
                function onRefreshEndsChanged() {
                    list.refreshStatus = 3
                    completedTimer.restart()
                }
            }
            Timer {
                id: completedTimer
                interval: 600
                onTriggered: list.refreshStatus = 0
            }

            RefreshHeader {
                y: list.originY - height
                width: list.width
                z: 2
                visible: list.pull > 0 || list.refreshStatus >= 2
                status: list.refreshStatus
                serverTime: view.store.serverTime
            }

            delegate: Loader {
                id: rowLoader
                required property var model
                required property int index
                width: ListView.view.width
                sourceComponent: model.kind === "header" ? headerRow : model.kind === "footer" ? footerRow : itemRow

                Component {
                    id: headerRow
                    NodeGroupHeader {
                        store: view.store
                        row: rowLoader.model
                    }
                }
                Component {
                    id: itemRow
                    ItemComponent {
                        store: view.store
                        row: rowLoader.model
                    }
                }
                Component {
                    id: footerRow
                    NodeListFooter {
                        store: view.store
                    }
                }
            }
        }
    }
}
