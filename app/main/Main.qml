import QtQuick
import QtQuick.Controls.Basic
import Pomarel.Ui

// The root view: the page stack following the C++ navigator, and above every page the loading,
// dialog and toast overlays.
Rectangle {
    id: root
    required property QtObject navigator
    color: Ui.theme.pageBackground
    focus: true

    function handleBack() {
        if (Ui.dialogs.backKey())
            return true;
        return root.navigator.backKey();
    }
    Keys.onBackPressed: event => event.accepted = handleBack()
    Keys.onEscapePressed: event => event.accepted = handleBack()

    // Each page's view is loaded inside a host that tells the navigator when the view is gone,
    // so the C++ page outlives its view's exit transition.
    Component {
        id: pageHost
        Item {
            id: host
            property int entryId
            property url view
            property QtObject store
            Component.onCompleted: {
                const component = Qt.createComponent(host.view);
                if (component.status !== Component.Ready) {
                    console.warn("page view", host.view, component.errorString());
                    return;
                }
                const page = component.createObject(host, { store: host.store });
                page.anchors.fill = host;
            }
            Component.onDestruction: if (root.navigator) root.navigator.release(entryId)
        }
    }

    StackView {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent

        replaceEnter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCubic }
        }
        replaceExit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 300; easing.type: Easing.InCubic }
        }
        pushEnter: Transition {
            XAnimator { from: stack.width; to: 0; duration: 300; easing.type: Easing.OutCubic }
        }
        pushExit: Transition {
            XAnimator { from: 0; to: -stack.width * 0.3; duration: 300; easing.type: Easing.OutCubic }
        }
        popEnter: Transition {
            XAnimator { from: -stack.width * 0.3; to: 0; duration: 300; easing.type: Easing.OutCubic }
        }
        popExit: Transition {
            XAnimator { from: 0; to: stack.width; duration: 300; easing.type: Easing.OutCubic }
        }
    }

    Connections {
        target: root.navigator
        function onPushed(id, view, store) {
            stack.push(pageHost, { entryId: id, view: view, store: store });
        }
        function onReplaced(id, view, store) {
            stack.replace(pageHost, { entryId: id, view: view, store: store });
        }
        function onPopped(id) {
            stack.pop();
        }
    }

    Component.onCompleted: {
        root.navigator.attachView();
        for (const e of root.navigator.entries())
            stack.push(pageHost, { entryId: e.id, view: e.view, store: e.store }, StackView.Immediate);
    }

    LoadingOverlay { anchors.fill: parent }
    DialogOverlay { anchors.fill: parent }
    ToastOverlay { anchors.fill: parent }
}
