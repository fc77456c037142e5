import QtQuick
import QtQuick.Controls.Basic
import Pomarel.Ui
import Pomarel.Home

// Three swipeable pages presenting the service; over their bottom the button and the indicator.
Rectangle {
    id: root
    required property GuideStore store
    Component.onCompleted: {
        store.viewBuilt();
        pager.contentItem.highlightMoveDuration = store.tapAnimationMs;
    }

    gradient: Gradient {
        GradientStop { position: 0; color: Ui.theme.dark ? "#211B10" : "#FFF4DA" }
        GradientStop { position: 0.6; color: Ui.theme.pageBackground }
    }

    SwipeView {
        id: pager
        objectName: "guidePager"
        anchors.fill: parent
        currentIndex: root.store.currentPage
        onCurrentIndexChanged: root.store.slideToPage(currentIndex)

        Repeater {
            model: root.store.pages
            Item {
                required property var modelData
                Column {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width
                    Item { width: 1; height: root.height * 0.2 }
                    Text {
                        width: parent.width
                        height: 40
                        text: modelData.title
                        color: Ui.theme.largeTitle
                        font.pixelSize: 32
                        font.weight: Font.Bold
                        font.wordSpacing: 3.6
                        font.letterSpacing: 3.6
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    Item { width: 1; height: 5 }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 140
                        height: 40
                        text: modelData.subtitle
                        color: Ui.theme.secondaryTitle
                        font.pixelSize: 17
                        font.wordSpacing: 3.3
                        font.letterSpacing: 3.3
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    Item { width: 1; height: root.height * 0.07 }
                    Image {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 300
                        height: 220
                        source: modelData.image
                        sourceSize: Qt.size(600, 440)
                        fillMode: Image.PreserveAspectFit
                    }
                }
            }
        }
    }

    // The button and the indicator; a tap elsewhere in this box turns the page towards its side.
    Item {
        id: controls
        objectName: "guideControls"
        width: 200
        height: 80
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root.height * 0.1

        MouseArea {
            anchors.fill: parent
            Accessible.role: Accessible.Button
            Accessible.name: "下一页"
            Accessible.onPressAction: pager.setCurrentIndex(Math.min(pager.currentIndex + 1, pager.count - 1))
            onClicked: mouse => {
                const middle = dots.mapToItem(controls, dots.width / 2, 0).x;
                const target = root.store.tapTarget(mouse.x, middle);
                if (target >= 0)
                    pager.setCurrentIndex(target);
            }
        }

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 15
            GradientActionButton {
                objectName: "experienceButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: root.width * 0.56
                height: 44
                text: root.store.buttonText
                opacity: root.store.buttonVisible ? 1 : 0
                enabled: root.store.buttonVisible
                onClicked: root.store.pressExperience()
            }
            Row {
                id: dots
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                Repeater {
                    model: root.store.dotColors
                    Rectangle {
                        required property var modelData
                        width: 12
                        height: 12
                        radius: 6
                        color: modelData
                    }
                }
            }
        }
    }
}
