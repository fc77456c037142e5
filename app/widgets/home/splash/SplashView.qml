import QtQuick
import Pomarel.Ui
import Pomarel.Home

// The logo page, covering the whole window.
Rectangle {
    id: root
    required property SplashStore store
    color: Ui.theme.pageBackground
    Component.onCompleted: store.viewBuilt()

    // Drawn at the window's design size (and @2x for dense screens): no scaling on the way in, so
    // the first frame waits for one decode only.
    Image {
        objectName: "splashImage"
        anchors.fill: parent
        source: root.store.image
        fillMode: Image.PreserveAspectCrop
        smooth: true
    }
}
