#include "WebviewPage.h"

#include "WebviewAction.h"
#include "WebviewEffect.h"
#include "WebviewReducer.h"

#include <unistd.h>

namespace {

WebviewState openingState(const RouteParams &params) {
    WebviewState s;
    if (params.contains(QStringLiteral("title")))
        s.title = firstParam(params, QStringLiteral("title"));
    s.url = firstParam(params, QStringLiteral("url"));
    // Nothing to load: no cover to wait behind.
    s.showLoading = WebviewNavigationRule::loadable(s.url);
    return s;
}

// The web engine's sandbox cannot start for the superuser; as root, and only then, it runs
// without it. Set before the engine is loaded, which happens with this page's view.
void allowEngineAsRoot() {
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace

MiscWebviewPage::MiscWebviewPage(const Env &env, const RouteParams &params)
    : Page<WebviewState>(env, openingState(params), buildWebviewReducer(), buildWebviewEffect()) {
    if (WebviewNavigationRule::loadable(state().url))
        allowEngineAsRoot();
}

QUrl WebviewStore::url() const {
    return loadable() ? QUrl(state().url, QUrl::StrictMode) : QUrl();
}

bool WebviewStore::loadable() const {
    return WebviewNavigationRule::loadable(state().url);
}

bool WebviewStore::navigate(const QString &url, bool mainFrame, bool typed) {
    dispatch(WebviewActionCreator::navigationRequested(url, mainFrame, typed));
    return WebviewNavigationRule::decide(url, mainFrame).kind == WebviewNavigationRule::Kind::load;
}

void WebviewStore::controllerInited() {
    dispatch(WebviewActionCreator::webviewControllerInited());
}

void WebviewStore::pageStarted() {
    dispatch(WebviewActionCreator::pageStarted());
}

void WebviewStore::pageFinished() {
    dispatch(WebviewActionCreator::pageFinished());
}

void WebviewStore::resourceError() {
    dispatch(WebviewActionCreator::resourceError());
}

void WebviewStore::back() {
    dispatch(WebviewActionCreator::back());
}
