/*
 * Enforces the backend's account verdicts on the home scaffold and builds the dialog for a node
 * that may not be used. invalidDialog turns the node's connect status into a button text, a store
 * route and a choice of dialog behaviour. The Checker functions read the scaffold's session, show
 * toasts, stop the proxy and spawn coroutines that open dialogs and act on the pressed key. Each
 * coroutine takes the context by value and checks alive() after each await, since the scaffold may
 * close while a dialog or a jump is pending.
 */
#include "Checker.h"

#include "data/Global.h"
#include "common/Logger.h"
#include "common/NodeConnectStatus.h"
#include "proxy/ProxyService.h"
#include "common/Tools.h"
#include "ui/StaticDialog.h"
#include "common/Env.h"
#include "routers/Navigator.h"
#include "widgets/home/scaffold/HomeScaffoldPage.h"
#include "widgets/home/scaffold/ScaffoldAction.h"

namespace NodeConnectStatus {

// Defaults to the user's buy text and the plan-time store route, with a redraw on return.
// BAN_FLOW_EXHAUST switches to the traffic-pack route without a redraw; BAN_LOW_LEVEL only
// relabels the button.
InvalidDialog invalidDialog(const QVariantMap &data, const QVariantMap &user, const QVariantMap &uiVisible) {
    QString buttonText = Tools::getStringValue(user, {"product_buy_text"});
    QString jumpTo = QStringLiteral("/product/home?from=connect_failed&reason_type=vip_time");
    bool updateOnReturn = true;
    const QString status = Tools::getStringValue(data, {"node", "connect_status"});
    if (status == QLatin1String("BAN_FLOW_EXHAUST")) {
        buttonText = QStringLiteral("购买流量包");
        jumpTo = QStringLiteral("/product/home?from=connect_failed&reason_type=flow_exhaust");
        updateOnReturn = false;
    } else if (status == QLatin1String("BAN_LOW_LEVEL")) {
        buttonText = QStringLiteral("立即升级");
    }
    DialogSpec spec =
        StaticDialog::standard(Tools::getStringValue(data, {"title"}), Tools::getStringValue(data, {"body"}));
    spec.header = DialogSpec::Header::warning;
    spec.dismissOnTapOutside = true;
    spec.dismissOnBackKey = true;
    spec.entry = DialogSpec::Entry::fromBottom;
    if (Tools::getBoolValue(uiVisible, {"global_entry_product"}))
        StaticDialog::yesNoButton(spec, buttonText);
    // Buying a traffic pack leaves the dialog under the store; the other offers close it first.
    const bool staysUnderStore = !updateOnReturn;
    // staysOpenOn keeps the dialog up when yes is pressed; _invalidDialog then opens the store
    // through onStayingPress.
    if (staysUnderStore)
        spec.staysOpenOn = {QString::fromLatin1(StaticDialog::yesKey)};
    return {spec, jumpTo, updateOnReturn, staysUnderStore};
}

} // namespace NodeConnectStatus

namespace Checker {

namespace {

using Ctx = Context<ScaffoldState>;

const Logger &log() {
    return Logger::of(QStringLiteral("/home/scaffold/checker"));
}

// Stops the proxy when it runs and no switch is under way.
bool stopIfConnected(const Ctx &ctx, const QString &toast) {
    ProxyService *proxy = ctx.env().proxy;
    // Returns false when nothing was stopped: no proxy, the VPN closed, or a proxy switch under
    // way, which is left uninterrupted.
    if (!proxy || !proxy->vpnIsOpen() || ctx.state().isSwitchingProxy())
        return false;
    Tools::showToast(ctx.env().toast, toast);
    ctx.spawn(proxy->stopProxy());
    return true;
}

QCoro::Task<> _abnormalAccountDialog(Ctx ctx, DialogSpec spec) {
    const Env &env = ctx.env();
    const QString key = co_await env.dialogs->open(std::move(spec));
    if (!ctx.alive())
        co_return;
    Global *global = env.global;
    // The session is read after the await, so the decision uses the account as it stands when the
    // user answers.
    const SessionData session = ctx.state().session;
    if (key == QLatin1String(StaticDialog::yesKey)) {
        const qint64 code = Tools::getIntValue(session.apiBody, {"code"}, 0);
        const qint64 userId = session.userInt(QStringLiteral("user_id"), 0);
        // Renews only for a non-zero body code or a missing or invalid user id (below 1); e.g.
        // code 0 with user_id 42 does nothing.
        if (global && (code != 0 || userId < 1)) {
            Tools::showToast(env.toast, QStringLiteral("正在生成全新账号.."));
            // Global is passed as a parameter rather than captured, because parameters are copied
            // into the coroutine frame while the lambda object ends with this statement.
            ctx.spawn([](Global *g) -> QCoro::Task<> { co_await g->renewAccount(); }(global));
        }
    } else if (key == QLatin1String(StaticDialog::noKey)) {
        log().log(QStringLiteral("退出"));
        if (env.quit)
            env.quit();
    }
}

// Takes the navigator and a copy of the location, so the task does not depend on the callback that
// spawns it.
QCoro::Task<> _openStore(Navigator *navigator, QString location) {
    auto jump = navigator->jump(location);
    co_await jump;
}

QCoro::Task<> _invalidDialog(Ctx ctx, NodeConnectStatus::InvalidDialog dialog) {
    const Env &env = ctx.env();
    if (dialog.staysUnderStore && env.navigator) {
        Navigator *navigator = env.navigator;
        const QString location = dialog.jumpTo;
        // The callback copies ctx, navigator and location because it runs on a press, after this
        // point.
        dialog.spec.onStayingPress = [ctx, navigator, location](const QString &) {
            ctx.spawn(_openStore(navigator, location));
        };
    }
    const QString key = co_await env.dialogs->open(dialog.spec);
    if (!ctx.alive() || key != QLatin1String(StaticDialog::yesKey) || !env.navigator)
        co_return;
    // Waits for the jump to the store to finish, then redraws the scaffold only for offers that
    // asked for it, not for the traffic pack.
    co_await env.navigator->jump(dialog.jumpTo);
    if (ctx.alive() && dialog.updateOnReturn)
        ctx.dispatch(ScaffoldActionCreator::onUpdateUIAction());
}

} // namespace

void checkAccountStatus(const Ctx &ctx, const HomeScaffoldPage *scaffold) {
    const Env &env = ctx.env();
    const SessionData session = ctx.state().session;
    // Only the abnormal-account code goes on; a missing code reads as 0 and returns.
    if (Tools::getIntValue(session.apiBody, {"code"}, 0) != abnormalAccountCode)
        return;
    // Covered means another page is above the scaffold or any dialog is open; the warning is then
    // skipped, and a later call shows it if the code persists.
    const bool covered =
        (env.navigator && !env.navigator->isTop(scaffold)) || (env.dialogs && env.dialogs->openCount() > 0);
    if (covered) {
        log().log(QStringLiteral("checkAccountStatus, 首页不在最上层，跳过."));
        return;
    }
    DialogSpec spec = StaticDialog::standard(
        QStringLiteral("账号异常"), Tools::getStringValue(session.imageTexts, {"account_is_abnormal_text"}));
    spec.header = DialogSpec::Header::warning;
    spec.bodyFontSize = 12;
    // Neither a tap outside nor the back key closes it, so one of the two buttons must be chosen.
    spec.dismissOnTapOutside = false;
    spec.dismissOnBackKey = false;
    StaticDialog::yesNoButton(spec, QStringLiteral("继续使用"), QStringLiteral("退出"));
    if (env.dialogs)
        ctx.spawn(_abnormalAccountDialog(ctx, spec));
    // The proxy stop is spawned even when no dialog service exists to show the warning.
    if (ProxyService *proxy = env.proxy)
        ctx.spawn(proxy->stopProxy());
}

bool checkVipTime(const Ctx &ctx) {
    // Any positive remaining seconds pass; a missing field reads as 0 and fails.
    if (ctx.state().session.userInt(QStringLiteral("vip_time_seconds"), 0) > 0)
        return true;
    stopIfConnected(ctx, QStringLiteral("VIP时长已用完，将断开连接"));
    return false;
}

bool checkCycleFlow(const Ctx &ctx) {
    const SessionData session = ctx.state().session;
    // Equal values pass, e.g. total 100 and used 100 is still allowed; both missing read as 0 and
    // pass.
    if (session.userInt(QStringLiteral("flow_cycle_total"), 0) >=
        session.userInt(QStringLiteral("flow_cycle_used"), 0))
        return true;
    // On a node with a rate factor of 0 or none, nothing is stopped, but the check still returns
    // false.
    if (Tools::getDoubleValue(session.selectedNode(), {"flow_calc_rate"}) > 0)
        stopIfConnected(ctx, QStringLiteral("倍率流量已耗尽，将断开连接"));
    return false;
}

void onNodeConnectStatusInvalid(const QVariantMap &data, const Ctx &ctx) {
    log().log(QStringLiteral("_onNodeConnectStatusInvalid"));
    const Env &env = ctx.env();
    // Without a dialog service the verdict is dropped, and nothing else happens.
    if (!env.dialogs)
        return;
    const SessionData session = ctx.state().session;
    // The dialog is built from the session as it is now, not when the coroutine runs.
    ctx.spawn(_invalidDialog(ctx, NodeConnectStatus::invalidDialog(data, session.user(), session.uiVisible)));
}

} // namespace Checker
