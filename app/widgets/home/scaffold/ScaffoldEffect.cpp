#include "ScaffoldEffect.h"

#include "HomeScaffoldPage.h"
#include "ScaffoldAction.h"
#include "common/Clock.h"
#include "common/Global.h"
#include "common/Logger.h"
#include "common/ProxyService.h"
#include "common/Settings.h"
#include "common/Tools.h"
#include "common/ui/ThemeManager.h"
#include "common/ui/UiTheme.h"
#include "framework/Broadcaster.h"
#include "routers/Navigator.h"
#include "widgets/home/checker/Checker.h"

namespace {

using Ctx = Context<ScaffoldState>;

const Logger &log() {
    return Logger::of(QStringLiteral("/home/scaffold/effect"));
}

void broadcastAll(const Ctx &ctx, const std::vector<Action> &actions) {
    for (const Action &a : actions)
        ctx.broadcast(a);
}

void registerContext(const Ctx &ctx, HomeScaffoldPage *page) {
    if (Global *global = ctx.env().global)
        global->scaffoldContext = page;
}

void resetStatusBar(const Ctx &ctx) {
    if (const ThemeManager *theme = ctx.env().theme)
        UiTheme::resetStatusBarColor(*theme);
}

// Re-reads from the host whether the proxy runs, while the scaffold is still in the page history.
QCoro::Task<> _checkVpnStatus(Ctx ctx, HomeScaffoldPage *page) {
    const Env &env = ctx.env();
    if (!ctx.alive() || !env.proxy || (env.navigator && !env.navigator->contains(page))) {
        log().log(QStringLiteral("_checkVpnStatus, 页面不在路由中，跳过."));
        co_return;
    }
    ProxyService *proxy = env.proxy;
    const bool old = proxy->vpnIsOpen();
    const bool open = co_await proxy->checkVpnIsOpen();
    if (!ctx.alive())
        co_return;
    proxy->setVpnIsOpen(open);
    ctx.dispatch(ScaffoldActionCreator::onSwitchingProxyAction(false));
    if (open != old)
        broadcastAll(ctx, page->hooks().nodeUpdateMainUI);
}

QCoro::Task<> _checkVpnStatusAfter(Ctx ctx, HomeScaffoldPage *page, int delayMs, bool resetBar) {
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
    co_await _checkVpnStatus(ctx, page);
    if (!ctx.alive() || !env.proxy || env.proxy->vpnIsOpen() || !Kplatform::isDesktopApp(page->hooks().os))
        co_return;
    const bool autoConnect =
        env.settings && Tools::getBoolValue(env.settings->getNode(), {"nodeAutoConnectOnOpen"});
    const QVariantMap node = env.global ? env.global->selectedNode() : QVariantMap();
    if (autoConnect && Tools::getIntValue(node, {"node_id"}, 0) > 0) {
        log().log(QStringLiteral("_startUp: 自动连接"));
        ctx.dispatch(ScaffoldActionCreator::onPressSwitchProxyButtonAction(node));
    }
}

// After a connect: ask the host once a second until it runs or the budget is used up.
QCoro::Task<> _watchStart(Ctx ctx, HomeScaffoldPage *page) {
    const Env &env = ctx.env();
    int budget = ScaffoldTiming::watchBudget(page->hooks().os);
    for (;;) {
        co_await env.clock->sleep(ScaffoldTiming::watchTickMs);
        if (!ctx.alive())
            co_return;
        --budget;
        const bool open = co_await env.proxy->checkVpnIsOpen();
        if (!ctx.alive())
            co_return;
        env.proxy->setVpnIsOpen(open);
        if (budget <= 0 || open) {
            ctx.dispatch(ScaffoldActionCreator::onSwitchingProxyAction(false));
            broadcastAll(ctx, page->hooks().nodeUpdateMainUI);
            resetStatusBar(ctx);
            co_return;
        }
    }
}

void _goSwitchProxyService(const Ctx &ctx, HomeScaffoldPage *page) {
    ProxyService *proxy = ctx.env().proxy;
    if (proxy->vpnIsOpen()) {
        ctx.spawn([](ProxyService *p, Ctx c) -> QCoro::Task<> { co_await p->stopProxy(c); }(proxy, ctx));
        return;
    }
    ctx.spawn([](ProxyService *p, Ctx c) -> QCoro::Task<> { co_await p->startProxy(c); }(proxy, ctx));
    ctx.spawn(_watchStart(ctx, page));
}

bool _onPressSwitchProxyButton(const QVariantMap &node, const Ctx &ctx, HomeScaffoldPage *page) {
    log().log(QStringLiteral("_onPressSwitchProxyButton"));
    const Env &env = ctx.env();
    if (ctx.state().isSwitchingProxy) {
        log().log(QStringLiteral("_onPressSwitchProxyButton, 正在切换，跳过."));
        return true;
    }
    if (!env.global || env.global->nodeGroupList.isEmpty()) {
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
    if (!env.proxy->vpnIsOpen() && status != QLatin1String("NORMAL")) {
        ctx.broadcast(ScaffoldActionCreator::onNodeConnectStatusInvalidAction({
            {"title", QStringLiteral("连接不成功")},
            {"body", NodeConnectStatus::parseReason(status).value_or(QString())},
            {"node", node},
        }));
        return true;
    }
    _goSwitchProxyService(ctx, page);
    return true;
}

} // namespace

Effect<ScaffoldState> buildScaffoldEffect(HomeScaffoldPage *page) {
    Effect<ScaffoldState> effect;
    effect.onAction(Lifecycle::initState, [page](const Action &, const Ctx &ctx) {
        log().log(QStringLiteral("_onInitState"));
        registerContext(ctx, page);
        page->startTabs();
        if (ctx.env().clock)
            ctx.spawn(_startUp(ctx, page));
        return false;
    });
    // The app-wide copy of the switching mark, which the node list reads and redraws on.
    effect.onAction(ScaffoldAction::switchingProxy, [](const Action &a, const Ctx &ctx) {
        if (const bool *switching = a.payload<bool>(); switching && ctx.env().global)
            ctx.env().global->setSwitching(*switching);
        return false;
    });
    effect.onAction(Lifecycle::build, [page](const Action &, const Ctx &ctx) {
        registerContext(ctx, page);
        return false;
    });
    effect.onAction(Lifecycle::reassemble, [page](const Action &, const Ctx &ctx) {
        registerContext(ctx, page);
        ctx.dispatch(ScaffoldActionCreator::onPressTabButtonAction(ctx.state().currentTab));
        return false;
    });
    effect.onAction(Lifecycle::dispose, [page](const Action &, const Ctx &) {
        page->disposeTabs();
        return false;
    });
    effect.onAction(Lifecycle::didChangeAppLifecycleState, [page](const Action &a, const Ctx &ctx) {
        const AppLifecycleState *s = a.payload<AppLifecycleState>();
        Global *global = ctx.env().global;
        registerContext(ctx, page);
        if (!s || !global)
            return true;
        global->appLifecycleState = *s;
        if (*s == AppLifecycleState::resumed) {
            ctx.spawn([](Global *g, Ctx c) -> QCoro::Task<> {
                co_await g->updateGlobalData(false, Global::UpdateOptions{.ctx = c});
            }(global, ctx));
            if (ctx.env().clock)
                ctx.spawn(_checkVpnStatusAfter(ctx, page, ScaffoldTiming::resumeCheckMs, true));
        }
        return true;
    });
    effect.onAction(ScaffoldAction::pressTabButton, [page](const Action &a, const Ctx &ctx) {
        const int *index = a.payload<int>();
        if (!index)
            return true;
        log().log(QStringLiteral("_onPressTabButton: %1").arg(*index));
        Global *global = ctx.env().global;
        if (*index != ctx.state().currentTab && global)
            ctx.spawn([](Global *g) -> QCoro::Task<> { co_await g->updateGlobalData(false); }(global));
        if (ctx.env().clock) {
            const int delay = *index == 1 ? ScaffoldTiming::tabCheckUserMs : ScaffoldTiming::tabCheckNodesMs;
            ctx.spawn(_checkVpnStatusAfter(ctx, page, delay, false));
        }
        return false; // on to the reducer
    });
    effect.onAction(ScaffoldAction::updateUI, [page](const Action &, const Ctx &ctx) {
        broadcastAll(ctx, ctx.state().currentTab == 0 ? page->hooks().nodeUpdateMainUI
                                                      : page->hooks().userUpdateMainUI);
        return false; // on to the reducer
    });
    effect.onAction(ScaffoldAction::checkGlobalApiResult, [page](const Action &, const Ctx &ctx) {
        log().log(QStringLiteral("_onCheckGlobalApiResult"));
        Checker::checkAccountStatus(ctx, page);
        const bool timeOk = Checker::checkVipTime(ctx);
        const bool flowOk = Checker::checkCycleFlow(ctx);
        if (!timeOk || !flowOk)
            broadcastAll(ctx, page->hooks().nodeReloadWithoutFetch);
        return true;
    });
    effect.onAction(ScaffoldAction::switchProxyNode, [](const Action &, const Ctx &ctx) {
        if (ProxyService *proxy = ctx.env().proxy)
            ctx.spawn(
                [](ProxyService *p, Ctx c) -> QCoro::Task<> { co_await p->restartProxy(c); }(proxy, ctx));
        return true;
    });
    effect.onAction(ScaffoldAction::pressSwitchProxyButton, [page](const Action &a, const Ctx &ctx) {
        const QVariantMap *node = a.payload<QVariantMap>();
        return node ? _onPressSwitchProxyButton(*node, ctx, page) : true;
    });
    effect.onAction(ScaffoldAction::nodeConnectStatusInvalid, [](const Action &a, const Ctx &ctx) {
        if (const QVariantMap *data = a.payload<QVariantMap>())
            Checker::onNodeConnectStatusInvalid(*data, ctx);
        return true;
    });
    return effect;
}
