/*
 * Builds the home scaffold's effect, a table of handlers for lifecycle events, tab presses, the
 * connect button, global-data notices and tray requests. Coroutines are spawned through the page's
 * Context and re-check ctx.alive() after each await, because the page may be gone by then. The
 * proxy's switchesBegun counter is the shared guard: a host status answer is dropped if a switch
 * began while it was pending. A handler returning false lets the action go on to the reducer,
 * while true stops it there.
 */
#include "ScaffoldEffect.h"

#include "HomeScaffoldPage.h"
#include "ScaffoldAction.h"
#include "common/Clock.h"
#include "data/Global.h"
#include "common/Logger.h"
#include "common/NodeConnectStatus.h"
#include "proxy/ProxyService.h"
#include "common/Settings.h"
#include "common/Tools.h"
#include "desktop/DesktopTrayMenu.h"
#include "ui/ThemeManager.h"
#include "ui/UiTheme.h"
#include "routers/Navigator.h"
#include "widgets/home/checker/Checker.h"

namespace {

using Ctx = Context<ScaffoldState>;

const Logger &log() {
    return Logger::of(QStringLiteral("/home/scaffold/effect"));
}

void resetStatusBar(const Ctx &ctx) {
    if (const ThemeManager *theme = ctx.env().theme)
        UiTheme::resetStatusBarColor(*theme);
}

// Re-reads from the host whether the proxy runs, while the scaffold is still in the page history.
QCoro::Task<> _checkVpnStatus(Ctx ctx, HomeScaffoldPage *page) {
    const Env &env = ctx.env();
    // Skips when the page is gone, there is no proxy, or the navigator no longer holds the page.
    // Without a navigator, the history test is not applied.
    if (!ctx.alive() || !env.proxy || (env.navigator && !env.navigator->contains(page))) {
        log().log(QStringLiteral("_checkVpnStatus, 页面不在路由中，跳过."));
        co_return;
    }
    ProxyService *proxy = env.proxy;
    // The counter is taken before the await so it can be compared with the value after the answer
    // arrives.
    const quint64 switches = proxy->switchesBegun();
    const bool open = co_await proxy->checkVpnIsOpen();
    if (!ctx.alive())
        co_return;
    // A connect or disconnect begun while the host was asked has the newer word: this answer would
    // mark its connection closed and its button idle.
    if (proxy->switchesBegun() != switches)
        co_return;
    proxy->setVpnIsOpen(open);
    // Each answer that is kept also ends any switch shown on the button.
    proxy->setSwitching(false);
}

QCoro::Task<> _checkVpnStatusAfter(Ctx ctx, HomeScaffoldPage *page, int delayMs, bool resetBar) {
    // The clock is used unchecked, so callers spawn this only when env.clock is set.
    co_await ctx.env().clock->sleep(delayMs);
    if (!ctx.alive())
        co_return;
    if (resetBar)
        resetStatusBar(ctx);
    co_await _checkVpnStatus(ctx, page);
}

QCoro::Task<> _startUp(Ctx ctx, HomeScaffoldPage *page) {
    const Env &env = ctx.env();
    co_await env.clock->sleep(ScaffoldTiming::firstCheckMs);
    if (!ctx.alive())
        co_return;
    // Falls back to 0 without a proxy, but the return below leaves early in that case anyway.
    const quint64 switches = env.proxy ? env.proxy->switchesBegun() : 0;
    co_await _checkVpnStatus(ctx, page);
    // The user pressed connect (or disconnect) meanwhile: theirs is the only switch.
    if (!ctx.alive() || !env.proxy || env.proxy->vpnIsOpen() || env.proxy->switchesBegun() != switches ||
        !Kplatform::isDesktopApp(Kplatform::current()))
        co_return;
    // This point is reached only on desktop, with the proxy closed and no switch begun.
    // Auto-connect also needs the setting and a selected node_id above 0.
    const bool autoConnect =
        env.settings && Tools::getBoolValue(env.settings->getNode(), {"nodeAutoConnectOnOpen"});
    const QVariantMap node = ctx.state().session.selectedNode();
    if (autoConnect && Tools::getIntValue(node, {"node_id"}, 0) > 0) {
        log().log(QStringLiteral("_startUp: 自动连接"));
        // Dispatching the button action runs the same checks as a real press: switching, node
        // groups, node id and node status.
        ctx.dispatch(ScaffoldActionCreator::onPressSwitchProxyButtonAction(node));
    }
}

// After a connect: ask the host once a second until it runs or the budget is used up.
QCoro::Task<> _watchStart(Ctx ctx) {
    const Env &env = ctx.env();
    // Each pass sleeps one tick, uses up one check, then asks the host. With a budget of 8, the
    // loop ends after at most 8 checks, about 8 seconds; on Windows it ends after 2. Switching is
    // cleared whether the proxy opened or the budget ran out.
    int budget = ScaffoldTiming::watchBudget(Kplatform::current());
    for (;;) {
        co_await env.clock->sleep(ScaffoldTiming::watchTickMs);
        if (!ctx.alive())
            co_return;
        --budget;
        // The proxy is used unchecked, so this is spawned only from _goSwitchProxyService, which
        // runs after the null check on the proxy.
        const bool open = co_await env.proxy->checkVpnIsOpen();
        if (!ctx.alive())
            co_return;
        env.proxy->setVpnIsOpen(open);
        if (budget <= 0 || open) {
            env.proxy->setSwitching(false);
            resetStatusBar(ctx);
            co_return;
        }
    }
}

void _goSwitchProxyService(const Ctx &ctx) {
    ProxyService *proxy = ctx.env().proxy;
    // An open proxy is stopped with no watch. Only a start is watched.
    if (proxy->vpnIsOpen()) {
        ctx.spawn(proxy->stopProxy());
        return;
    }
    ctx.spawn([](ProxyService *p) -> QCoro::Task<> { co_await p->startProxy(); }(proxy));
    // The watch runs alongside startProxy and polls the host without waiting for that task to
    // finish.
    ctx.spawn(_watchStart(ctx));
}

bool _onPressSwitchProxyButton(const QVariantMap &node, const Ctx &ctx) {
    log().log(QStringLiteral("_onPressSwitchProxyButton"));
    const Env &env = ctx.env();
    const ScaffoldState state = ctx.state();
    if (state.isSwitchingProxy()) {
        log().log(QStringLiteral("_onPressSwitchProxyButton, 正在切换，跳过."));
        return true;
    }
    // The checks run in order: switching, no groups (toast), node id 0 (toast), no proxy (silent),
    // then the node's status.
    if (state.session.nodeGroups.isEmpty()) {
        Tools::showToast(env.toast, QStringLiteral("暂无可用节点"));
        return true;
    }
    if (Tools::getIntValue(node, {"node_id"}, 0) == 0) {
        Tools::showToast(env.toast, QStringLiteral("请先选择节点"));
        return true;
    }
    if (!env.proxy)
        return true;
    const QString status = Tools::getStringValue(node, {"connect_status"});
    // Status counts only when connecting, so a disconnect goes ahead whatever the node's status.
    // "NORMAL" proceeds; any other value, including empty, broadcasts the invalid action with
    // parseReason's text or an empty body.
    if (!state.session.vpnIsOpen && status != QLatin1String("NORMAL")) {
        ctx.broadcast(ScaffoldActionCreator::onNodeConnectStatusInvalidAction({
            {"title", QStringLiteral("连接不成功")},
            {"body", NodeConnectStatus::parseReason(status).value_or(QString())},
            {"node", node},
        }));
        return true;
    }
    _goSwitchProxyService(ctx);
    return true;
}

bool _onAppLifecycle(const AppLifecycleState &s, const Ctx &ctx, HomeScaffoldPage *page) {
    Global *global = ctx.env().global;
    if (!global)
        return true;
    // The lifecycle state is always recorded. Only a resume triggers a non-forced data refresh and
    // a delayed VPN check that also resets the status bar.
    global->setAppLifecycleState(s);
    if (s == AppLifecycleState::resumed) {
        ctx.spawn([](Global *g) -> QCoro::Task<> { co_await g->updateGlobalData(false); }(global));
        if (ctx.env().clock)
            ctx.spawn(_checkVpnStatusAfter(ctx, page, ScaffoldTiming::resumeCheckMs, true));
    }
    return true;
}

bool _onPressTab(const int &index, const Ctx &ctx, HomeScaffoldPage *page) {
    log().log(QStringLiteral("_onPressTabButton: %1").arg(index));
    Global *global = ctx.env().global;
    // Global data is refreshed only when moving to a different tab, but the delayed VPN check runs
    // even when the same tab is pressed again.
    if (index != ctx.state().currentTab && global)
        ctx.spawn([](Global *g) -> QCoro::Task<> { co_await g->updateGlobalData(false); }(global));
    if (ctx.env().clock) {
        // The delay is tabCheckUserMs for tab 1 and tabCheckNodesMs for any other index.
        const int delay = index == 1 ? ScaffoldTiming::tabCheckUserMs : ScaffoldTiming::tabCheckNodesMs;
        ctx.spawn(_checkVpnStatusAfter(ctx, page, delay, false));
    }
    return false; // on to the reducer
}

bool _onCheckGlobalApiResult(const Ctx &ctx, HomeScaffoldPage *page) {
    log().log(QStringLiteral("_onCheckGlobalApiResult"));
    Checker::checkAccountStatus(ctx, page);
    // Both results are stored before they are combined, so a failed time check does not skip the
    // flow check.
    const bool timeOk = Checker::checkVipTime(ctx);
    const bool flowOk = Checker::checkCycleFlow(ctx);
    if (!timeOk || !flowOk)
        ctx.broadcast(Action(CheckerAction::accountChecksFailed));
    return true;
}

} // namespace

Effect<ScaffoldState> buildScaffoldEffect(HomeScaffoldPage *page) {
    // Adapts a handler that also takes the page, by capturing the page pointer in the returned
    // lambda.
    const auto withPage = [page](auto fn) {
        return [page, fn](const Action &a, const Ctx &ctx) { return fn(a, ctx, page); };
    };
    Effect<ScaffoldState> effect;
    // Starts the tab pages, then runs the startup check only when a clock exists. Returning false
    // passes initState on to the reducer.
    effect.onAction(Lifecycle::initState, [page](const Action &, const Ctx &ctx) {
        log().log(QStringLiteral("_onInitState"));
        page->startTabs();
        if (ctx.env().clock)
            ctx.spawn(_startUp(ctx, page));
        return false;
    });
    effect.onAction(Lifecycle::reassemble, [](const Action &, const Ctx &ctx) {
        // The current tab equals the pressed one here, so this only schedules the VPN check
        // without refreshing global data.
        ctx.dispatch(ScaffoldActionCreator::onPressTabButtonAction(ctx.state().currentTab));
        return false;
    });
    effect.onAction(Lifecycle::dispose, [page](const Action &, const Ctx &) {
        page->disposeTabs();
        return false;
    });
    effect.onAction(Lifecycle::didChangeAppLifecycleState,
                    withPage([](const Action &a, const Ctx &ctx, auto *p) {
                        const AppLifecycleState *s = a.payload<AppLifecycleState>();
                        return s ? _onAppLifecycle(*s, ctx, p) : true;
                    }));
    effect.onAction(ScaffoldAction::pressTabButton, withPage([](const Action &a, const Ctx &ctx, auto *p) {
                        const int *index = a.payload<int>();
                        return index ? _onPressTab(*index, ctx, p) : true;
                    }));
    // The session's connection state is the one record of a switch; this action only sets it.
    effect.onAction(ScaffoldAction::switchingProxy, [](const Action &a, const Ctx &ctx) {
        if (const bool *switching = a.payload<bool>(); switching && ctx.env().proxy)
            ctx.env().proxy->setSwitching(*switching);
        return true;
    });
    // Pages follow the session themselves: the redraw needs nothing more than the action.
    effect.onAction(ScaffoldAction::updateUI, [](const Action &, const Ctx &) { return true; });
    // Each global data update becomes a scaffold redraw action.
    effect.onAction(GlobalAction::updated, [](const Action &, const Ctx &ctx) {
        ctx.dispatch(ScaffoldActionCreator::onUpdateUIAction());
        return true;
    });
    // Each result notice from the global data runs the account checks through
    // checkGlobalApiResult.
    effect.onAction(GlobalAction::checkResult, [](const Action &, const Ctx &ctx) {
        ctx.dispatch(ScaffoldActionCreator::onCheckGlobalApiResultAction());
        return true;
    });
    effect.onAction(TrayAction::showAccount, [](const Action &, const Ctx &ctx) {
        // The tray's account request opens tab 1 as if it had been pressed.
        ctx.dispatch(ScaffoldActionCreator::onPressTabButtonAction(1));
        return true;
    });
    effect.onAction(
        ScaffoldAction::checkGlobalApiResult,
        withPage([](const Action &, const Ctx &ctx, auto *p) { return _onCheckGlobalApiResult(ctx, p); }));
    // The node payload is ignored, and the proxy is simply restarted.
    effect.onAction(ScaffoldAction::switchProxyNode, [](const Action &, const Ctx &ctx) {
        if (ProxyService *proxy = ctx.env().proxy)
            ctx.spawn(proxy->restartProxy());
        return true;
    });
    effect.onAction(ScaffoldAction::pressSwitchProxyButton, [](const Action &a, const Ctx &ctx) {
        const QVariantMap *node = a.payload<QVariantMap>();
        return node ? _onPressSwitchProxyButton(*node, ctx) : true;
    });
    // A missing payload is consumed without doing anything. Otherwise the title, body and node go
    // to Checker.
    effect.onAction(ScaffoldAction::nodeConnectStatusInvalid, [](const Action &a, const Ctx &ctx) {
        if (const QVariantMap *data = a.payload<QVariantMap>())
            Checker::onNodeConnectStatusInvalid(*data, ctx);
        return true;
    });
    return effect;
}
