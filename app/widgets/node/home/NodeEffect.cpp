#include "NodeEffect.h"

#include "../NodeRoutes.h"
#include "NodeAction.h"
#include "NodeStateBuilder.h"
#include "api/MessageCalls.h"
#include "api/Api.h"
#include "common/Clock.h"
#include "data/Global.h"
#include "common/Logger.h"
#include "common/Tools.h"
#include "common/Env.h"
#include "group/item/ItemEffect.h"
#include "platform/UiServices.h"
#include "widgets/home/checker/Checker.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const Logger &log() {
    return Logger::of(QStringLiteral("/node/home/effect"));
}

QCoro::Task<> saveDroppedSelection(Context<NodeState> ctx, QString name) {
    co_await ctx.env().clock->sleep(NodeTiming::droppedSelectionSaveMs);
    if (!ctx.alive())
        co_return;
    Logger::of(QStringLiteral("/node/home/state")).log("节点列表初始化后，保存最后使用的节点，名称: " + name);
    if (ctx.env().global)
        ctx.env().global->save();
}

// A fresh build from the session; its rows measure their latency anew. The selection is applied
// once the page shows the build, so the session change it makes finds the page up to date.
void rebuild(const Context<NodeState> &ctx) {
    const NodeState current = ctx.state();
    const NodeBuild build = initNodeState(ctx.env(), current.generation + 1, &current);
    ctx.dispatch(NodeActionCreator::rebuildState(build.state));
    if (const std::optional<QString> dropped = applySelection(ctx.env(), build))
        ctx.spawn(saveDroppedSelection(ctx, *dropped));
    startLatencyProbes(ctx);
}

// The page follows the session: newly published groups build it anew; the rest of the session
// (connection, selection, switches) reaches the state through the reducer.
bool _onSessionChanged(const SessionData &next, const Context<NodeState> &ctx) {
    if (!ctx.state().session.nodeGroups.isSharedWith(next.nodeGroups))
        rebuild(ctx);
    return false;
}

bool _onInitState(const Context<NodeState> &ctx) {
    rebuild(ctx);
    return true;
}

QCoro::Task<> reloadFromService(Context<NodeState> ctx) {
    Global *global = ctx.env().global;
    ctx.dispatch(NodeActionCreator::netReloadingNodeData(true));
    const int built = ctx.state().generation;
    const bool ok =
        co_await global->updateGlobalData(true, Global::UpdateOptions{.needDispatchCheckResult = false});
    if (!ctx.alive())
        co_return;
    ctx.dispatch(NodeActionCreator::netReloadingNodeData(false));
    // The answer's groups built the page anew as they were applied: another build would only
    // repeat it, in the same turn.
    ctx.dispatch(ok && ctx.state().generation != built ? NodeActionCreator::reloadAnswered(ok)
                                                        : NodeActionCreator::setReloadNodeResult(ok));
}

bool _onReloadNodeDataAction(const QVariantMap &payload, const Context<NodeState> &ctx) {
    log().log("_onReloadNodeDataAction, payload: " +
              QString::fromUtf8(
                  QJsonDocument(QJsonObject::fromVariantMap(payload)).toJson(QJsonDocument::Compact)));
    const QVariant need = payload.value(QStringLiteral("needFetchData"), true);
    const bool needFetchData = need.typeId() == QMetaType::Bool ? need.toBool() : true;
    if (needFetchData && ctx.env().global) {
        if (ctx.state().isReloading) {
            log().log(QStringLiteral("_onReloadNodeDataAction, 正在加载，跳过."));
            return true;
        }
        ctx.spawn(reloadFromService(ctx));
    } else {
        ctx.dispatch(NodeActionCreator::setReloadNodeResult(true));
    }
    return true;
}

// Plan time or traffic ran out: the page shows the account's nodes anew, without fetching.
bool _onAccountChecksFailed(const Context<NodeState> &ctx) {
    ctx.dispatch(NodeActionCreator::reloadNodeData(false));
    return true;
}

bool _onUpdateMainUIAction(const Context<NodeState> &ctx) {
    ctx.dispatch(NodeActionCreator::setReloadNodeResult(true));
    return true;
}

// A successful reload replaces the whole state first; the reducer then records the outcome.
bool _onSetReloadNodeResultAction(const bool &ok, const Context<NodeState> &ctx) {
    if (ok)
        rebuild(ctx);
    return false;
}

bool _onPullToRefreshAction(const Context<NodeState> &ctx) {
    log().log(QStringLiteral("_onPullToRefreshAction"));
    // Not awaited: the page follows the session when the refresh lands.
    if (Global *global = ctx.env().global)
        ctx.spawn([](Global *g) -> QCoro::Task<> { co_await g->updateGlobalData(true); }(global));
    return false; // the reducer closes the pull indicator at once
}

QCoro::Task<> markRead(Context<NodeState> ctx, qint64 messageId) {
    QCoro::Task<std::optional<MessageCalls::Unread>> call =
        MessageCalls::setOneRead(*ctx.env().api, messageId);
    const std::optional<MessageCalls::Unread> unread = co_await call;
    if (!ctx.alive() || !unread)
        co_return;
    if (Session *session = ctx.env().session)
        session->setUnread(unread->count, unread->newest);
    ctx.dispatch(NodeActionCreator::setAnnouncementMessage(unread->newest, unread->count));
    log().log("公告消息设为已读，当前未读量: " + QString::number(unread->count));
}

QCoro::Task<> showAnnouncement(Context<NodeState> ctx, QVariantMap message) {
    const Env &env = ctx.env();
    const QString title = Tools::getStringValue(message, {QStringLiteral("title")});
    const QString content = Tools::getStringValue(message, {QStringLiteral("content")});
    DialogSpec spec;
    spec.header = DialogSpec::Header::custom;
    spec.title = title;
    spec.body = content;
    spec.longPressCopyContent = title + ": " + content;
    spec.buttons = DialogSpec::Buttons::yesNo;
    spec.yesText = QStringLiteral("设为已读");
    spec.noText = QStringLiteral("查看更多");
    spec.dismissOnTapOutside = true;
    spec.dismissOnBackKey = true;
    const QString key = co_await env.dialogs->open(spec);
    if (!ctx.alive())
        co_return;
    if (key == QLatin1String("no")) {
        co_await NodeRoutes::jump(env, QString::fromLatin1(NodeRoutes::messages));
    } else if (key == QLatin1String("yes") && env.api) {
        // Read before the await: an initializer list may not live across a suspension here.
        const qint64 messageId = Tools::getIntValue(message, {QStringLiteral("message_id")});
        co_await markRead(ctx, messageId);
    }
}

bool _onPressAnnouncementMessageAction(const Context<NodeState> &ctx) {
    log().log(QStringLiteral("_onPressAnnouncementMessageAction"));
    const NodeState s = ctx.state();
    if (s.announcement.typeId() != QMetaType::QVariantMap || !ctx.env().dialogs)
        return true;
    ctx.spawn(showAnnouncement(ctx, s.announcement.toMap()));
    return true;
}

// The settings may change the mode or the LAN access: redraw when they close.
QCoro::Task<> openSettings(Context<NodeState> ctx) {
    co_await NodeRoutes::jump(ctx.env(), QString::fromLatin1(NodeRoutes::settings));
    if (!ctx.alive())
        co_return;
    ctx.dispatch(NodeActionCreator::updateMainUI());
}

bool _onOpenSettingsAction(const Context<NodeState> &ctx) {
    ctx.spawn(openSettings(ctx));
    return true;
}

} // namespace

Effect<NodeState> buildNodeEffect() {
    return Effect<NodeState>()
        .on(Lifecycle::initState, &_onInitState)
        .on(SessionAction::changed, &_onSessionChanged)
        .on(NodeAction::reloadNodeData, &_onReloadNodeDataAction)
        .on(NodeAction::updateMainUI, &_onUpdateMainUIAction)
        .on(CheckerAction::accountChecksFailed, &_onAccountChecksFailed)
        .on(NodeAction::setReloadNodeResult, &_onSetReloadNodeResultAction)
        .on(NodeAction::pullToRefresh, &_onPullToRefreshAction)
        .on(NodeAction::pressAnnouncementMessage, &_onPressAnnouncementMessageAction)
        .on(NodeAction::openSettings, &_onOpenSettingsAction);
}
