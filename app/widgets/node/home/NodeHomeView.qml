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
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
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
                PressArea {
                    id: settingsArea
                    anchors.fill: parent
                    name: "连接设置"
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
        objectName: "announcementBar"
        anchors { top: appBar.bottom; left: parent.left; right: parent.right }
        height: view.store.showAnnouncement ? 30 : 0
        visible: view.store.showAnnouncement
        color: Ui.theme.highlight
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
            // Text wider than its lane scrolls: each round starts with the text readable where it
            // begins, waits a moment, scrolls it out to the left, and brings it back in from the
            // right. Text that fits stands still, and nothing moves while the bar is not on screen.
            Text {
                id: marquee
                objectName: "announcementText"
                anchors.verticalCenter: parent.verticalCenter
                text: view.store.announcementText
                color: "#F79900"
                font.pixelSize: 13
                // Drawn once into a texture that moves in whole pixels, so the glyphs stay sharp.
                layer.enabled: scroll.running
                property int offset: 0
                x: offset
            }
            // A timer steps the text a whole pixel at a time at its speed: the window wakes only
            // to draw a moved text, where an animation would wake it for every frame in between.
            Timer {
                id: scroll
                objectName: "announcementScroll"
                running: announcement.visible && lane.width > 0 && marquee.implicitWidth > lane.width
                repeat: true
                readonly property real speed: Math.max(1, view.store.announcementSpeed)
                // At the start the text waits a moment (a changed interval starts the wait anew).
                interval: marquee.offset === 0 ? 1500 : Math.max(1, Math.round(1000 / speed))
                onRunningChanged: if (!running) marquee.offset = 0
                onTriggered: {
                    const next = marquee.offset - 1
                    // Out at the left: it comes back in from the right.
                    marquee.offset = next < -marquee.implicitWidth ? lane.width : next
                }
            }
        }
        PressArea {
            id: announcementArea
            anchors.fill: parent
            name: "公告, " + view.store.announcementText
            ringRadius: 0
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: view.store.pressAnnouncement()
        }
        ToolTip.visible: announcementArea.containsMouse
        ToolTip.text: view.store.announcementTooltip
        // A new message starts from its beginning.
        property string shownText: view.store.announcementText
        onShownTextChanged: {
            marquee.offset = 0
            if (scroll.running)
                scroll.restart()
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
            objectName: "reloadNodesButton"
            anchors.centerIn: parent
            width: Ui.adapt.unit * 400
            visible: view.store.body === "empty"
            text: view.store.emptyText
            onClicked: view.store.reload()
        }

        PullToRefreshListView {
            id: list
            objectName: "nodeList"
            anchors.fill: parent
            visible: view.store.body === "list"
            model: view.store.rows
            reuseItems: true
            cacheBuffer: 400
            serverTime: view.store.serverTime
            onRefreshRequested: view.store.pullToRefresh()
            // The page closes the indicator as soon as the pull is taken (the refresh runs on).
            property int refreshEnds: view.store.refreshEnds
            onRefreshEndsChanged: list.endRefresh(false)

            delegate: Loader {
                id: rowLoader
                required property var model
                required property int index
                width: ListView.view.width
                // Rows made for a new list (5,000 nodes arriving) load a few per frame instead of
                // all at once, holding their place meanwhile; rows a user scrolls to load at once.
                asynchronous: !ListView.view.moving
                height: item ? item.implicitHeight : model.kind === "header" ? 44 : model.kind === "footer" ? 110 : 56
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
