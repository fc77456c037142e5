import QtQuick
import Pomarel.Ui
import Pomarel.Home

// The main screen: the tab shown above a bottom bar with the two tab buttons and, docked in the
// middle of the bar, the round connect button.
Rectangle {
    id: root
    required property ScaffoldStore store
    color: Ui.theme.pageBackground
    Component.onCompleted: store.viewBuilt()

    // Both tab pages are built once and kept; a tab change only changes which one shows.
    component TabHost: Item {
        id: host
        property url view
        property QtObject tabStore
        Component.onCompleted: {
            if (host.view.toString() === "")
                return;
            const component = Qt.createComponent(host.view);
            if (component.status !== Component.Ready) {
                console.warn("tab view", host.view, component.errorString());
                return;
            }
            const page = component.createObject(host, { store: host.tabStore });
            page.anchors.fill = host;
        }
    }

    Item {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: bar.top
        TabHost {
            anchors.fill: parent
            visible: root.store.currentTab === 0
            view: root.store.nodeTabView
            tabStore: root.store.nodeTabStore
        }
        TabHost {
            anchors.fill: parent
            visible: root.store.currentTab === 1
            view: root.store.userTabView
            tabStore: root.store.userTabStore
        }
    }

    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 64
        color: Ui.theme.bottomBar
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 1
            color: Ui.theme.outline
        }

        Item {
            anchors.fill: parent
            Repeater {
                model: root.store.tabs
                Item {
                    id: tab
                    required property var modelData
                    required property int index
                    objectName: "tabButton" + index
                    width: (bar.width - 110) / 2
                    height: 64
                    x: index === 0 ? 0 : bar.width - width
                    Column {
                        anchors.centerIn: parent
                        spacing: 3
                        Image {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 26
                            height: 26
                            source: tab.modelData.icon
                            sourceSize: Qt.size(52, 52)
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: tab.modelData.label
                            color: tab.modelData.color
                            font.pixelSize: 11
                            font.weight: Font.Medium
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        Accessible.role: Accessible.PageTab
                        Accessible.name: tab.modelData.label
                        Accessible.onPressAction: root.store.pressTab(tab.index)
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.store.pressTab(tab.index)
                    }
                }
            }
        }
        // The notch the connect button sits in.
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: parent.top
            anchors.verticalCenterOffset: 8
            width: 104
            height: 104
            radius: 52
            color: root.color
        }
    }

    Rectangle {
        id: connectButton
        objectName: "connectButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: bar.top
        anchors.verticalCenterOffset: 8
        width: 90
        height: 90
        radius: 45
        color: Ui.theme.dark ? "#1E1E1E" : "#FFFFFF"
        border.width: 3
        border.color: root.store.buttonColor
        scale: connectArea.pressed ? 0.96 : 1
        Behavior on scale { NumberAnimation { duration: 90 } }
        Behavior on border.color { ColorAnimation { duration: 200 } }

        Rectangle {
            anchors.fill: parent
            anchors.margins: 7
            radius: width / 2
            color: root.store.buttonColor
            opacity: 0.08
        }

        Column {
            anchors.centerIn: parent
            spacing: 1
            visible: !root.store.switching
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "power_settings_new"
                size: 24
                color: root.store.buttonColor
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.store.buttonText
                color: root.store.buttonColor
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.store.trafficLine !== ""
                width: Math.min(implicitWidth, 74)
                text: root.store.trafficLine
                color: root.store.buttonColor
                opacity: 0.85
                font.pixelSize: 10
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
            }
        }
        ProgressRing {
            anchors.centerIn: parent
            visible: root.store.switching
            width: 22
            height: 22
            stroke: 2.5
            color: root.store.buttonColor
        }
        MouseArea {
            id: connectArea
            anchors.fill: parent
            Accessible.role: Accessible.Button
            Accessible.name: root.store.switching ? "切换中" : root.store.buttonText
            Accessible.onPressAction: if (enabled) root.store.pressConnect()
            enabled: !root.store.switching
            cursorShape: Qt.PointingHandCursor
            onClicked: root.store.pressConnect()
        }
    }
}
