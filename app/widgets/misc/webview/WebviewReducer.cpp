/*
 * Turns the webview's actions into new state: each handler copies the state and changes one flag,
 * leaving every other field as it was. Only the three actions registered in buildWebviewReducer
 * change the state here.
 */
#include "WebviewReducer.h"

#include "WebviewAction.h"

namespace {

WebviewState _onWebviewControllerInited(const WebviewState &s) {
    WebviewState next = s;
    next.controllerInited = true;
    return next;
}

// Clears the loading cover; no handler in this reducer sets it back to true.
WebviewState _onRemoveLoadingStage(const WebviewState &s) {
    WebviewState next = s;
    next.showLoading = false;
    return next;
}

WebviewState _onPageStarted(const WebviewState &s) {
    WebviewState next = s;
    next.coverTimerStarted = true;
    return next;
}

} // namespace

Reducer<WebviewState> buildWebviewReducer() {
    return Reducer<WebviewState>()
        .on(WebviewAction::webviewControllerInited, &_onWebviewControllerInited)
        .on(WebviewAction::removeLoadingStage, &_onRemoveLoadingStage)
        .on(WebviewAction::pageStarted, &_onPageStarted);
}
