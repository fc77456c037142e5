import QtQuick
import Pomarel.Ui
import Pomarel.Misc

// The in-app web page: an optional title bar, the page on white, and a white cover with
// "加载中" until the page first loads. The web engine lives in WebviewContent.qml, loaded here.
Rectangle {
    id: view
    required property WebviewStore store
    color: "white"
    Component.onCompleted: store.viewBuilt()

    AppBar {
        id: bar
        visible: view.store.showTitleBar
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: visible ? implicitHeight : 0
        title: view.store.title
        onBackClicked: view.store.back()
    }

    Item {
        id: body
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        anchors.topMargin: view.store.showTitleBar ? 0 : 22

        Loader {
            id: content
            objectName: "webContent"
            anchors.fill: parent
            active: view.store.loadable
            source: view.store.contentView
            onLoaded: item.store = view.store
        }

        Text {
            visible: !view.store.loadable
            anchors.centerIn: parent
            text: view.store.unloadableText
            color: "#999999"
            font.pixelSize: 14
        }
    }

    // The cover: the window's size, white, with the loading indicator.
    Rectangle {
        objectName: "webCover"
        anchors.fill: parent
        visible: view.store.showLoading
        color: "white"
        Column {
            anchors.centerIn: parent
            spacing: 12
            Spinner {
                anchors.horizontalCenter: parent.horizontalCenter
                radius: 14
                color: "#F79900"
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: view.store.loadingText
                color: "#666666"
                font.pixelSize: 14
            }
        }
    }
}
