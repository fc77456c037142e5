/*
 * Decides what happens to each navigation the web view asks about, and runs the page's timers and
 * loading indicator. decide loads whole http(s) addresses in the view, hands other main-frame
 * addresses with an allowed scheme to the system, and drops the rest. The navigation handler shows
 * the window's indicator for followed links and hides it after overlayMs; page start schedules the
 * cover's removal after coverMs, page finish removes it at once, and errors, dispose and page
 * finish hide the indicator.
 */
#include "WebviewEffect.h"

#include "WebviewAction.h"
#include "common/Clock.h"
#include "common/Env.h"
#include "common/Logger.h"
#include "platform/SystemServices.h"
#include "platform/UiServices.h"
#include "routers/Navigator.h"

#include <QSet>
#include <QUrl>

namespace WebviewNavigationRule {

namespace {
bool isWeb(const QUrl &url) {
    // An http address without a host, such as "http:/x", is not a web address here.
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty();
}
// Schemes that reach this machine's own files, shares or the engine itself: never handed over.
bool isLocalResource(const QString &scheme) {
    static const QSet<QString> local{
        QStringLiteral("file"),    QStringLiteral("javascript"), QStringLiteral("data"),
        QStringLiteral("blob"),    QStringLiteral("about"),      QStringLiteral("filesystem"),
        QStringLiteral("view-source"), QStringLiteral("chrome"), QStringLiteral("chrome-extension"),
        QStringLiteral("qrc"),     QStringLiteral("smb"),        QStringLiteral("nfs"),
        QStringLiteral("sftp"),    QStringLiteral("ftp"),        QStringLiteral("dav"),
        QStringLiteral("davs"),    QStringLiteral("afp"),        QStringLiteral("ssh"),
        QStringLiteral("trash"),   QStringLiteral("recent"),     QStringLiteral("computer"),
        QStringLiteral("network"), QStringLiteral("mtp"),        QStringLiteral("admin"),
        QStringLiteral("ws"),      QStringLiteral("wss"),
    };
    return local.contains(scheme);
}
} // namespace

bool loadable(const QString &url) {
    return isWeb(QUrl(url, QUrl::StrictMode));
}

Decision decide(const QString &url, bool mainFrame) {
    const QUrl parsed(url, QUrl::StrictMode);
    // Web addresses load in any frame; other addresses from a subframe are never handed over.
    if (isWeb(parsed))
        return {Kind::load, {}};
    if (!mainFrame)
        return {};
    QString address = url;
    if (address.startsWith(QLatin1String("wcsbrowser")))
        address = address.mid(10);
    const QUrl target(address, QUrl::StrictMode);
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || scheme.isEmpty() || isLocalResource(scheme))
        return {};
    // A web address goes to the browser only when it is a whole one.
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !isWeb(target))
        return {};
    return {Kind::handOver, target.toString(QUrl::FullyEncoded)};
}

} // namespace WebviewNavigationRule

namespace {

const Logger &log() {
    return Logger::of(QStringLiteral("/misc/webview/effect"));
}

// ctx is taken by value so the coroutine keeps its own copy after the handler that spawned it
// returns, and the hide is skipped once ctx is no longer alive.
QCoro::Task<> hideOverlayLater(Context<WebviewState> ctx) {
    const Env &env = ctx.env();
    auto wait = env.clock->sleep(WebviewNavigationRule::overlayMs);
    co_await wait;
    if (!ctx.alive())
        co_return;
    if (env.loading)
        env.loading->hide();
}

QCoro::Task<> removeCoverLater(Context<WebviewState> ctx) {
    auto wait = ctx.env().clock->sleep(WebviewNavigationRule::coverMs);
    co_await wait;
    if (!ctx.alive())
        co_return;
    // The same action pageFinished sends, so whichever comes first removes the cover.
    ctx.dispatch(WebviewActionCreator::removeLoadingStage());
}

bool _onNavigationRequested(const WebviewNavigation &nav, const Context<WebviewState> &ctx) {
    using namespace WebviewNavigationRule;
    const Decision d = decide(nav.url, nav.mainFrame);
    const Env &env = ctx.env();
    switch (d.kind) {
    case Kind::load:
        // The page's own first load is under the cover; links the user follows get the indicator.
        if (nav.mainFrame && !nav.typed && env.loading && env.clock) {
            env.loading->show(QStringLiteral("加载中"));
            ctx.spawn(hideOverlayLater(ctx));
        }
        break;
    case Kind::handOver:
        // Only the scheme is logged, not the whole address.
        log().log(QStringLiteral("_onNavigationRequested, 交给系统打开: ") + QUrl(d.address).scheme());
        if (UrlOpener *opener = env.platform.urlOpener)
            opener->open(d.address); // nothing can open it: nothing happens
        break;
    case Kind::refuse:
        log().log(QStringLiteral("_onNavigationRequested, 拒绝: ") + QUrl(nav.url).scheme());
        break;
    }
    return true;
}

bool _onPageStarted(const Context<WebviewState> &ctx) {
    // Spawned only while coverTimerStarted is unset; without a clock the cover stays until
    // pageFinished removes it.
    if (!ctx.state().coverTimerStarted && ctx.env().clock)
        ctx.spawn(removeCoverLater(ctx));
    return false;
}

bool _onPageFinished(const Context<WebviewState> &ctx) {
    // Dispatched only while the cover still shows, so a timer that already removed it adds no
    // second action.
    if (ctx.state().showLoading)
        ctx.dispatch(WebviewActionCreator::removeLoadingStage());
    if (ctx.env().loading)
        ctx.env().loading->hide();
    return true;
}

bool _onResourceError(const Context<WebviewState> &ctx) {
    // A failed resource ends the indicator, as a finished page does.
    if (ctx.env().loading)
        ctx.env().loading->hide();
    return true;
}

// The indicator is the window's: it must not outlive the page that showed it.
bool _onDispose(const Context<WebviewState> &ctx) {
    if (ctx.env().loading && ctx.env().loading->isShowing())
        ctx.env().loading->hide();
    return false;
}

bool _onBack(const Context<WebviewState> &ctx) {
    if (Navigator *nav = ctx.env().navigator)
        nav->back();
    return true;
}

} // namespace

Effect<WebviewState> buildWebviewEffect() {
    // webviewControllerInited and removeLoadingStage have no effect handler here.
    return Effect<WebviewState>()
        .on(WebviewAction::navigationRequested, &_onNavigationRequested)
        .on(WebviewAction::pageStarted, &_onPageStarted)
        .on(WebviewAction::pageFinished, &_onPageFinished)
        .on(WebviewAction::resourceError, &_onResourceError)
        .on(WebviewAction::back, &_onBack)
        .on(Lifecycle::dispose, &_onDispose);
}
