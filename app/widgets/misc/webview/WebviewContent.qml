import QtQuick
import QtWebEngine

// The web engine's view of the in-app page. It asks its store before every navigation and
// reports the loads; the store decides.
WebEngineView {
    id: web
    objectName: "webEngineView"
    property var store: null
    backgroundColor: "white"
    settings.javascriptEnabled: true
    settings.playbackRequiresUserGesture: false

    onStoreChanged: {
        if (!store)
            return
        url = store.url
        store.controllerInited()
    }
    onNavigationRequested: (request) => {
        const typed = request.navigationType === WebEngineNavigationRequest.TypedNavigation
        if (!web.store || !web.store.navigate(request.url.toString(), request.isMainFrame, typed))
            request.reject()
    }
    onLoadingChanged: (info) => {
        if (!web.store)
            return
        if (info.status === WebEngineView.LoadStartedStatus)
            web.store.pageStarted()
        else if (info.status === WebEngineView.LoadSucceededStatus)
            web.store.pageFinished()
        else if (info.status === WebEngineView.LoadFailedStatus) {
            web.store.resourceError()
            web.store.pageFinished()
        }
    }
}
