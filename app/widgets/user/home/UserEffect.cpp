/*
 * Carries out the user home's side effects: refreshing global data and the endpoint list,
 * navigating, opening outside links, copying text, showing dialogs and switching the theme. Each
 * handler returns whether it consumes the action; only pull-to-refresh returns false, so the
 * reducer also sees it. Longer work is spawned as coroutines, which check ctx.alive() after an
 * await before showing anything.
 */
#include "UserEffect.h"

#include "UserAction.h"
#include "UserHomePage.h"
#include "api/CloudApi.h"
#include "common/Clock.h"
#include "common/Env.h"
#include "common/Logger.h"
#include "common/Tools.h"
#include "data/Global.h"
#include "platform/SystemServices.h"
#include "routers/Navigator.h"
#include "ui/ThemeManager.h"
#include "widgets/user/shared/UserNav.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Ctx = Context<UserState>;

Logger &log() {
    return Logger::of(QStringLiteral("/user/home/effect"));
}

// The result of the update is awaited but not used; with no global object nothing happens.
QCoro::Task<> refreshGlobal(Global *global) {
    if (!global)
        co_return;
    auto update = global->updateGlobalData(true);
    co_await update;
}

// Both refresh tasks are spawned together, so the endpoint fetch starts about 1300 ms after the
// pull, not after the global update finishes.
QCoro::Task<> fetchEndpointsLater(Clock *clock, CloudApi *cloud) {
    if (!clock || !cloud)
        co_return;
    auto sleep = clock->sleep(UserHomeTiming::endpointFetchDelayMs);
    co_await sleep;
    auto fetch = cloud->fetchAndUpdateApiUrl();
    co_await fetch;
}

bool _onPullToRefresh(const Ctx &ctx) {
    log().log(QStringLiteral("_onPullToRefreshAction"));
    ctx.spawn(refreshGlobal(ctx.env().global));
    ctx.spawn(fetchEndpointsLater(ctx.env().clock, ctx.env().cloudApi));
    return false; // on to the reducer, which ends the pull at once
}

// The account refresh waits for the open task to complete and runs only for listed routes:
// "/user/bill" refreshes, "/misc/faq" does not.
QCoro::Task<> openAndRefresh(Ctx ctx, QString route) {
    auto open = UserNav::open(ctx.env().navigator, route);
    co_await open;
    if (!ctx.alive() || !routesThatRefreshTheAccount().contains(route))
        co_return;
    auto refresh = refreshGlobal(ctx.env().global);
    co_await refresh;
}

bool _onOpenRoute(const QString &route, const Ctx &ctx) {
    ctx.spawn(openAndRefresh(ctx, route));
    return true;
}

bool _onJumpToMessageList(const Ctx &ctx) {
    // The bell follows the session's unread count, which the message list keeps up to date.
    ctx.spawn(UserNav::open(ctx.env().navigator, QStringLiteral("/user/message")));
    return true;
}

QCoro::Task<> openOutside(Ctx ctx, QString target) {
    UrlOpener *opener = ctx.env().platform.urlOpener;
    bool opened = false;
    if (opener && UserHomeLook::openableAddress(target)) {
        auto open = opener->open(target);
        opened = co_await open;
    }
    if (!opened && ctx.alive())
        Tools::showToast(ctx.env().toast, QStringLiteral("链接打开失败: ") + target);
}

// The jump_type picks the handling; an unknown type is only logged, and the entry counts as
// consumed in every case.
bool _onAutoHandMenuTap(const QVariantMap &entry, const Ctx &ctx) {
    log().log(QStringLiteral("_onAutoHandMenuTapAction"));
    const QString target = Tools::getStringValue(entry, {QStringLiteral("jump_target")});
    const QString type = Tools::getStringValue(entry, {QStringLiteral("jump_type")});
    if (type == QLatin1String("IN_APP_WEB_URL")) {
        // The in-app web page, on every platform; it loads web addresses only and hands or refuses
        // the rest by its own rules.
        ctx.spawn(UserNav::open(ctx.env().navigator,
                                UserHomeLook::webviewLocation(
                                    Tools::getStringValue(entry, {QStringLiteral("title")}), target)));
    } else if (type == QLatin1String("OUT_APP_WEB_URL")) {
        ctx.spawn(openOutside(ctx, target));
    } else if (type == QLatin1String("COPY_TEXT")) {
        // An empty target copies nothing and reports that there is nothing to copy.
        if (target.isEmpty()) {
            Tools::showToast(ctx.env().toast, QStringLiteral("没有可复制的内容"));
            return true;
        }
        if (Clipboard *clipboard = ctx.env().platform.clipboard)
            clipboard->setText(target);
        Tools::showToast(ctx.env().toast, QStringLiteral("已复制: ") + target);
    } else {
        log().log(QStringLiteral("不支持的跳转类型: ") + type);
    }
    return true;
}

bool _onOpenAbout(const Ctx &ctx) {
    const QString about = Tools::getStringValue(ctx.state().session.pageLinks, {QStringLiteral("about")});
    // With no navigator the press does nothing.
    if (Navigator *nav = ctx.env().navigator)
        ctx.spawn(nav->openWebview(about, QStringLiteral("关于我们")));
    return true;
}

// No need_update flag means a "latest version" toast and no dialog. Otherwise the update dialog
// opens, and only the "yes" key leads to a toast and an outside open of the version's jump_target.
QCoro::Task<> showVersion(Ctx ctx) {
    const QVariantMap version = UserHomeLook::versionData(ctx.state().session.apiBody);
    log().log(QStringLiteral("_onTapUpdateVersionMenuAction, app_version_data: ") +
              QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(version)).toJson(QJsonDocument::Compact)));
    const std::optional<DialogSpec> spec = UserHomeLook::versionDialog(version);
    if (!spec) {
        Tools::showToast(ctx.env().toast, QStringLiteral("当前已经是最新版本"));
        co_return;
    }
    DialogService *dialogs = ctx.env().dialogs;
    if (!dialogs)
        co_return;
    auto open = dialogs->open(*spec);
    const QString key = co_await open;
    // Any key other than "yes", or a page that is gone, ends here.
    if (!ctx.alive() || key != QLatin1String("yes"))
        co_return;
    Tools::showToast(ctx.env().toast, QStringLiteral("正在跳转.."));
    const QString target = Tools::getStringValue(version, {QStringLiteral("jump_target")});
    auto outside = openOutside(ctx, target);
    co_await outside;
}

bool _onTapUpdateVersionMenu(const Ctx &ctx) {
    ctx.spawn(showVersion(ctx));
    return true;
}

// The dialog's QML body receives the downloads address; the key it returns is not used.
QCoro::Task<> showDownload(Ctx ctx) {
    const QString address = Tools::getStringValue(ctx.state().session.pageLinks, {QStringLiteral("downloads")});
    DialogService *dialogs = ctx.env().dialogs;
    if (!dialogs)
        co_return;
    DialogSpec spec;
    spec.header = DialogSpec::Header::custom;
    spec.headerIcon = QStringLiteral("file_download");
    spec.bodyComponent = QUrl(QStringLiteral("qrc:/Pomarel/User/DownloadQrBody.qml"));
    spec.bodyProperties = {{QStringLiteral("address"), address}};
    spec.yesText = QStringLiteral("我知道了");
    spec.entry = DialogSpec::Entry::fromBottom;
    spec.dismissOnTapOutside = true;
    spec.dismissOnBackKey = true;
    auto open = dialogs->open(spec);
    co_await open;
}

bool _onTapDownloadOtherPlatform(const Ctx &ctx) {
    ctx.spawn(showDownload(ctx));
    return true;
}

bool _onToggleTheme(const Ctx &ctx) {
    if (ThemeManager *theme = ctx.env().theme)
        theme->toggle();
    return true;
}

} // namespace

// Compared whole against the route a row opens, so a route with a query string does not match.
QStringList routesThatRefreshTheAccount() {
    return {QStringLiteral("/user/invite"),
            QStringLiteral("/user/bill"),
            QStringLiteral("/user/feedback"),
            QStringLiteral("/user/account/bind"),
            QStringLiteral("/user/device-management"),
            QStringLiteral("/user/account/change-password"),
            QStringLiteral("/user/account/switch")};
}

// Each UserAction except the one the reducer alone needs is bound to its handler here.
Effect<UserState> buildUserEffect() {
    return Effect<UserState>()
        .on(UserAction::pullToRefresh, &_onPullToRefresh)
        .on(UserAction::openRoute, &_onOpenRoute)
        .on(UserAction::jumpToMessageList, &_onJumpToMessageList)
        .on(UserAction::autoHandMenuTap, &_onAutoHandMenuTap)
        .on(UserAction::openAbout, &_onOpenAbout)
        .on(UserAction::tapUpdateVersionMenu, &_onTapUpdateVersionMenu)
        .on(UserAction::tapDownloadOtherPlatform, &_onTapDownloadOtherPlatform)
        .on(UserAction::toggleTheme, &_onToggleTheme);
}
