/*
 * Runs the effects of the subscription page's taps: copying a link, opening a client's import
 * address, opening a tutorial page and going back. Every handler reads its texts from the row's
 * entry map and returns true. The two handlers that open addresses spawn coroutines and return at
 * once. Those coroutines check ctx.alive() after awaiting, before they show any toast.
 */
#include "SubscribeEffect.h"

#include "../../NodeRoutes.h"
#include "SubscribeAction.h"
#include "common/Logger.h"
#include "common/Tools.h"
#include "common/Env.h"
#include "platform/SystemServices.h"

namespace {

const Logger &log() {
    return Logger::of(QStringLiteral("/node/settings/subscribe/effect"));
}

// A missing key yields an invalid QVariant, whose string form is empty, so callers get "" rather
// than a failure.
QString text(const QVariantMap &entry, const char *key) {
    return entry.value(QString::fromLatin1(key)).toString();
}

// The subscription link is a key: whoever holds it reads the account's nodes and their
// passwords. Only the clipboard gets it whole; the log and the screen get it shortened.
bool _onTapCopyLinkAction(const QVariantMap &entry, const Context<SubscribeState> &ctx) {
    const QString url = text(entry, "url");
    log().log("_onTapCopyLinkAction, 内容: " + Tools::maskLink(url));
    // With no clipboard service the copy is skipped, but the toast below is shown either way.
    if (Clipboard *clipboard = ctx.env().platform.clipboard)
        clipboard->setText(url);
    Tools::showToast(ctx.env().toast, "已复制: " + Tools::maskLink(url));
    return true;
}

// Asks whether the install address can be opened and shows a waiting toast when it cannot, then
// tries to open it regardless. A toast naming the client follows only when opening fails and the
// page still exists.
QCoro::Task<> oneKeyImport(Context<SubscribeState> ctx, QVariantMap entry) {
    UrlOpener *opener = ctx.env().platform.urlOpener;
    const QString install = text(entry, "install");
    bool canOpen = false;
    if (opener)
        canOpen = co_await opener->canOpen(install);
    // The page may have closed during the await; stop before touching its toast.
    if (!ctx.alive())
        co_return;
    if (!canOpen)
        Tools::showToast(ctx.env().toast, QStringLiteral("打开中(如长时间无变化，请手动添加).."));
    // Tried in any case: some systems cannot tell beforehand whether a scheme has a handler.
    bool opened = false;
    if (opener) {
        auto open = opener->open(install);
        opened = co_await open;
    }
    if (!opened && ctx.alive())
        Tools::showToast(ctx.env().toast, "无法打开 " + text(entry, "name") + "，请手动添加");
}

bool _onTapOneKeyImportAction(const QVariantMap &entry, const Context<SubscribeState> &ctx) {
    log().log("_onTapOneKeyImportAction, 内容: " + Tools::maskLink(text(entry, "install")));
    // Rows with an empty install address offer no one-key import, so the tap is accepted and
    // ignored.
    if (text(entry, "install").isEmpty())
        return true;
    // ctx and entry are coroutine parameters taken by value, so the task keeps its own copies
    // after this handler returns.
    ctx.spawn(oneKeyImport(ctx, entry));
    return true;
}

// Tutorials come from the service: only web pages are handed to the browser.
QCoro::Task<> openTutorial(Context<SubscribeState> ctx, QString docUrl) {
    const QUrl url(docUrl);
    UrlOpener *opener = ctx.env().platform.urlOpener;
    // Only http and https addresses are handed to the opener. An empty, invalid or other-scheme
    // docUrl goes straight to the failure toast.
    const bool web =
        url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
    bool opened = false;
    if (web && opener) {
        auto open = opener->open(docUrl);
        opened = co_await open;
    }
    if (!opened && ctx.alive())
        Tools::showToast(ctx.env().toast, "无法打开链接: " + docUrl);
}

// The store dispatches this action only when docUrl is not empty.
bool _onTapTutorialAction(const QVariantMap &entry, const Context<SubscribeState> &ctx) {
    const QString docUrl = text(entry, "docUrl");
    log().log("_onTapTutorialAction, 内容: " + docUrl);
    ctx.spawn(openTutorial(ctx, docUrl));
    return true;
}

bool _onBackAction(const Context<SubscribeState> &ctx) {
    NodeRoutes::back(ctx.env());
    return true;
}

} // namespace

Effect<SubscribeState> buildSubscribeEffect() {
    // Binds each SubscribeAction to its handler.
    return Effect<SubscribeState>()
        .on(SubscribeAction::tapCopyLink, &_onTapCopyLinkAction)
        .on(SubscribeAction::tapOneKeyImport, &_onTapOneKeyImportAction)
        .on(SubscribeAction::tapTutorial, &_onTapTutorialAction)
        .on(SubscribeAction::back, &_onBackAction);
}
