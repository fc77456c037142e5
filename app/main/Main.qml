import QtQuick
import Pomarel.Ui

// The root view: the page stack following the C++ navigator, and above every page the loading,
// dialog and toast overlays.
Rectangle {
    id: root
    required property QtObject navigator
    color: Ui.theme.pageBackground
    focus: true
    // While the window is hidden or minimised nothing on screen can change: the pages and the
    // overlays go invisible, which stops every animation that runs only while seen (the
    // announcement, the spinners), so a client in the tray does not wake up to draw.
    readonly property bool shown: Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized

    function handleBack() {
        if (Ui.dialogs.backKey())
            return true;
        return root.navigator.backKey();
    }
    Keys.onBackPressed: event => event.accepted = handleBack()
    Keys.onEscapePressed: event => event.accepted = handleBack()

    // Esc and the back key are handled here, and reach here from any focused item inside. When
    // the focused item goes away (a page popped with a field focused, a dialog closed), the window
    // keeps the focus on its own content item, outside this view: take it back, or no key would
    // reach a handler until the next start.
    // Only a focus that fell back to the window itself is taken: a popup's field (the file
    // chooser's name, a menu) lives in the window's overlay, outside this view, and keeps its own.
    function takeBackFocus() {
        const item = root.Window.activeFocusItem;
        if (root.Window.active && (!item || item === root.Window.contentItem))
            root.forceActiveFocus();
    }
    // Scrolls the nearest flickable around the focused item so that it is in view: Tab and the
    // arrow keys reach controls below the fold.
    function reveal(item) {
        let f = item ? item.parent : null;
        while (f && (f.contentY === undefined || f.contentItem === undefined))
            f = f.parent;
        if (!f || f.contentHeight <= f.height)
            return;
        const top = item.mapToItem(f.contentItem, 0, 0).y;
        let y = f.contentY;
        if (top < y)
            y = top - 8;
        else if (top + item.height > y + f.height)
            y = top + item.height - f.height + 8;
        f.contentY = Math.max(f.originY, Math.min(y, f.originY + f.contentHeight - f.height));
    }
    Window.onActiveFocusItemChanged: {
        Qt.callLater(root.takeBackFocus);
        root.reveal(Window.activeFocusItem);
    }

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

    PageStack {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent
        visible: root.shown
        // Under a dialog it shows the page takes no keys: Tab stays in the dialog. A dialog that a
        // later page covers leaves that page its keys and presses.
        enabled: Ui.dialogs.shown === 0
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
            stack.push(pageHost, { entryId: e.id, view: e.view, store: e.store }, true);
    }

    // The overlays load when first needed, so the first page shows sooner.
    Loader {
        anchors.fill: parent
        visible: root.shown
        active: Ui.loading.showing
        source: "qrc:/Pomarel/Ui/LoadingOverlay.qml"
    }
    Loader {
        anchors.fill: parent
        visible: root.shown
        active: Ui.dialogs.count > 0
        source: "qrc:/Pomarel/Ui/DialogOverlay.qml"
    }
    Loader {
        anchors.fill: parent
        visible: root.shown
        active: Ui.toast.serial > 0
        source: "qrc:/Pomarel/Ui/ToastOverlay.qml"
    }
}
