import QtQuick
import Pomarel.Ui
import Pomarel.Home

// The logo page, covering the whole window.
Rectangle {
    id: root
    required property SplashStore store
    color: Ui.theme.pageBackground
    Component.onCompleted: store.viewBuilt()

    Image {
        objectName: "splashImage"
        anchors.fill: parent
        source: root.store.image
        fillMode: Image.PreserveAspectCrop
        sourceSize: Qt.size(root.width * Ui.adapt.pixelRatio(), root.height * Ui.adapt.pixelRatio())
        smooth: true
    }
}
