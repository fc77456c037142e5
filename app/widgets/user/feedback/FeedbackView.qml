import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import Pomarel.Ui
import Pomarel.User

// "问题反馈": the type, the description, the e-mail, up to four screenshots, the button.
Rectangle {
    id: view
    required property FeedbackStore store
    color: Ui.theme.pageBackground
    Component.onCompleted: store.viewBuilt()

    AppBar {
        id: bar
        anchors { top: parent.top; left: parent.left; right: parent.right }
        title: "问题反馈"
        onBackClicked: view.store.back()
        TextAction {
            objectName: "onlineServiceButton"
            visible: view.store.onlineServiceVisible
            text: "在线客服"
            onClicked: view.store.openOnlineService()
        }
    }

    FileDialog {
        id: chooser
        objectName: "imageChooser"
        title: "选择截图"
        fileMode: FileDialog.OpenFiles
        nameFilters: ["图片 (*.png *.jpg *.jpeg *.bmp *.webp *.gif)"]
        onAccepted: view.store.imagesPicked(selectedFiles)
    }

    Flickable {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        contentHeight: column.height + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            x: 10
            y: 20
            width: parent.width - 20
            spacing: 10

            ComboBox {
                id: typeBox
                objectName: "typeBox"
                width: parent.width
                height: 44
                model: view.store.typeLabels
                currentIndex: view.store.typeIndex
                onActivated: index => view.store.chooseType(index)
                background: Rectangle { radius: 8; color: Ui.theme.card }
                contentItem: Text {
                    leftPadding: 10
                    verticalAlignment: Text.AlignVCenter
                    text: typeBox.displayText
                    color: typeBox.currentIndex === 0 ? "#8A8A8A" : Ui.theme.normalText
                    font.pixelSize: 14
                }
            }

            Rectangle {
                width: parent.width
                height: 150
                radius: 8
                color: Ui.theme.card
                TextArea {
                    id: content
                    objectName: "contentField"
                    anchors { fill: parent; bottomMargin: 22 }
                    enabled: !view.store.isSubmitting
                    wrapMode: TextEdit.Wrap
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 10
                    font.pixelSize: 14
                    color: Ui.theme.normalText
                    placeholderText: "请详细描述问题，可附上截图"
                    placeholderTextColor: "#999999"
                    background: null
                    // Bound both ways: typing sends the text, and the store's text comes back equal.
                    text: view.store.content
                    onTextChanged: if (text !== view.store.content) view.store.editContent(text)
                }
                Text {
                    objectName: "contentCounter"
                    anchors { right: parent.right; bottom: parent.bottom; margins: 8 }
                    text: content.length + "/300"
                    color: content.length > 300 ? "#F44336" : "#C8C8C8"
                    font.pixelSize: 12
                }
            }

            Rectangle {
                width: parent.width
                height: 44
                radius: 8
                color: Ui.theme.card
                TextField {
                    id: contact
                    objectName: "contactField"
                    anchors.fill: parent
                    enabled: !view.store.isSubmitting
                    leftPadding: 10
                    font.pixelSize: 14
                    color: Ui.theme.normalText
                    placeholderText: "请输入邮箱，回复后将抄送给您"
                    placeholderTextColor: "#999999"
                    inputMethodHints: Qt.ImhEmailCharactersOnly
                    background: null
                    text: view.store.contact
                    onTextChanged: if (text !== view.store.contact) view.store.editContact(text)
                }
            }

            Row {
                objectName: "imageRow"
                spacing: 8
                topPadding: 10
                Repeater {
                    model: view.store.images
                    Image {
                        required property var modelData
                        width: 60
                        height: 60
                        source: modelData.file
                        fillMode: Image.PreserveAspectCrop
                        sourceSize.width: 133
                        sourceSize.height: 133
                        asynchronous: true
                        MouseArea {
                            anchors.fill: parent
                            Accessible.role: Accessible.Button
                            Accessible.name: "查看图片"
                            Accessible.onPressAction: view.store.pressImage(parent.modelData.url)
                            onClicked: view.store.pressImage(parent.modelData.url)
                        }
                    }
                }
                Rectangle {
                    objectName: "addImageBox"
                    width: 61
                    height: 61
                    radius: 8
                    color: "transparent"
                    border.color: "#A0A0A0"
                    border.width: 1
                    Spinner {
                        anchors.centerIn: parent
                        visible: view.store.isUploadingImage
                        radius: 8
                    }
                    Icon {
                        anchors.centerIn: parent
                        visible: !view.store.isUploadingImage && view.store.addBoxText === ""
                        name: "add"
                        size: 28
                        color: "#636363"
                    }
                    Text {
                        anchors.centerIn: parent
                        visible: !view.store.isUploadingImage && view.store.addBoxText !== ""
                        horizontalAlignment: Text.AlignHCenter
                        text: view.store.addBoxText
                        color: "#636363"
                        font.pixelSize: 10
                    }
                    MouseArea {
                        anchors.fill: parent
                        Accessible.role: Accessible.Button
                        Accessible.name: "添加图片"
                        Accessible.onPressAction: if (enabled) chooser.open()
                        enabled: !view.store.isUploadingImage
                        cursorShape: Qt.PointingHandCursor
                        onClicked: chooser.open()
                    }
                }
            }

            Item { width: 1; height: 14 }

            GradientActionButton {
                objectName: "submitButton"
                width: parent.width
                height: 46
                text: "提交反馈"
                isLoading: view.store.isSubmitting
                hasAction: !view.store.isSubmitting && !view.store.isUploadingImage
                onClicked: view.store.submit()
            }

            Item { width: 1; height: 27 }

            InformationTextBox {
                width: parent.width
                text: view.store.ruleText
                style: "ORANGE"
            }
        }
    }
}
