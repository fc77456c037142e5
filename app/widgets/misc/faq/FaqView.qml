import QtQuick
import QtQuick.Controls.Basic
import Pomarel.Ui
import Pomarel.Misc

// "常见问题": one tab per question group, each a card of panels that unfold; a long press on an
// answer offers "复制".
Rectangle {
    id: view
    required property FaqStore store
    color: Ui.theme.pageBackground
    Component.onCompleted: store.viewBuilt()

    AppBar {
        id: bar
        anchors { top: parent.top; left: parent.left; right: parent.right }
        title: view.store.title
        onBackClicked: view.store.back()
    }

    // The tab bar scrolls sideways when the names do not fit.
    Rectangle {
        id: tabBar
        visible: !view.store.empty
        anchors { top: bar.bottom; left: parent.left; right: parent.right }
        height: visible ? 44 : 0
        color: Ui.theme.appBarBackground
        ListView {
            id: tabList
            objectName: "faqTabs"
            anchors.fill: parent
            anchors.leftMargin: 6
            anchors.rightMargin: 6
            orientation: ListView.Horizontal
            model: view.store.tabs
            currentIndex: view.store.currentTab
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            highlightFollowsCurrentItem: true
            highlightMoveDuration: 200
            highlight: Item {
                Rectangle {
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width - 20
                    height: 3
                    radius: 1.5
                    color: view.store.indicatorColor
                }
            }
            delegate: Item {
                id: tab
                required property string modelData
                required property int index
                width: label.implicitWidth + 28
                height: tabList.height
                Text {
                    id: label
                    anchors.centerIn: parent
                    text: tab.modelData
                    color: view.store.tabLabelColor(tab.index === view.store.currentTab, Ui.theme.dark)
                    font.pixelSize: 15
                    font.weight: tab.index === view.store.currentTab ? Font.DemiBold : Font.Normal
                }
                PressArea {
                    anchors.fill: parent
                    role: Accessible.PageTab
                    name: tab.modelData
                    selected: tab.index === view.store.currentTab
                    onClicked: view.store.selectTab(tab.index)
                }
            }
        }
    }

    SwipeView {
        id: pages
        objectName: "faqPages"
        visible: !view.store.empty
        anchors { top: tabBar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true
        currentIndex: view.store.currentTab
        onCurrentIndexChanged: if (currentIndex !== view.store.currentTab) view.store.selectTab(currentIndex)

        Repeater {
            model: view.store.groups.length
            Flickable {
                id: groupPage
                required property int index
                readonly property var rows: view.store.groups[index] || []
                contentHeight: card.height + 20
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Column {
                    id: card
                    x: 10
                    y: 10
                    width: groupPage.width - 20
                    Repeater {
                        model: groupPage.rows
                        CornerBox {
                            id: row
                            required property var modelData
                            required property int index
                            objectName: "faqRow_" + modelData.groupIndex + "_" + modelData.index
                            width: card.width
                            height: header.height + body.height
                            color: Ui.theme.card
                            corners: modelData.corners
                            clip: true

                            Rectangle {
                                visible: row.index > 0
                                anchors { top: parent.top; left: parent.left; right: parent.right; leftMargin: 15 }
                                height: 1
                                color: Ui.theme.divider
                            }
                            Item {
                                id: header
                                width: parent.width
                                height: question.implicitHeight + 30
                                Text {
                                    id: question
                                    anchors { left: parent.left; right: arrow.left; leftMargin: 15; rightMargin: 8
                                              verticalCenter: parent.verticalCenter }
                                    text: row.modelData.question
                                    color: Ui.theme.normalText
                                    font.pixelSize: 15
                                    font.weight: Font.Medium
                                    wrapMode: Text.Wrap
                                }
                                Icon {
                                    id: arrow
                                    anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                                    name: "expand_more"
                                    size: 22
                                    color: Ui.theme.mutedText
                                    rotation: row.modelData.expanded ? 180 : 0
                                    Behavior on rotation { NumberAnimation { duration: 300 } }
                                }
                                PressArea {
                                    anchors.fill: parent
                                    name: row.modelData.question
                                    checkable: true
                                    checked: !!row.modelData.expanded
                                    ringRadius: 0
                                    onClicked: view.store.toggle(row.modelData.groupIndex, row.modelData.index,
                                                                 row.modelData.expanded)
                                }
                            }
                            Item {
                                id: body
                                anchors.top: header.bottom
                                width: parent.width
                                height: row.modelData.expanded ? answer.implicitHeight + 22 : 0
                                clip: true
                                Behavior on height { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
                                Text {
                                    id: answer
                                    objectName: "faqAnswer"
                                    x: 15
                                    width: parent.width - 30
                                    text: row.modelData.answer
                                    color: view.store.answerColor(Ui.theme.dark)
                                    font.pixelSize: 13
                                    lineHeight: 1.2
                                    wrapMode: Text.Wrap
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: row.modelData.answer
                                    onPressAndHold: (mouse) => {
                                        copyMenu.groupIndex = row.modelData.groupIndex
                                        copyMenu.index = row.modelData.index
                                        copyMenu.popup(body, mouse.x, mouse.y)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // The menu of a long press on an answer.
    CopyMenu {
        id: copyMenu
        objectName: "faqCopyMenu"
        property int groupIndex: 0
        property int index: 0
        onCopied: view.store.copyAnswer(copyMenu.groupIndex, copyMenu.index)
    }

    // Nothing published: a quiet note instead of empty tabs.
    Column {
        objectName: "faqEmpty"
        visible: view.store.empty
        anchors.centerIn: parent
        spacing: 10
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "help_outline"
            size: 56
            color: Ui.theme.mutedText
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: view.store.emptyTitle
            color: Ui.theme.normalText
            font.pixelSize: 15
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: view.store.emptyHint
            color: Ui.theme.mutedText
            font.pixelSize: 13
        }
    }
}
