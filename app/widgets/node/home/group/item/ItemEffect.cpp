/*
 * Handles presses on node rows and runs the latency probes. Pressing a row probes it after a short
 * delay. Unless a switch runs or the node is already selected, the press also stores the node as
 * the selection, re-sends the old and new rows their records and saves after a pause. While the
 * VPN is open it also asks the scaffold to switch the proxy. The favourite button marks the row
 * busy, calls the API and writes the returned flag into the row. A probe round walks every row of
 * a build on one schedule and stops when the state's generation changes.
 */
#include "ItemEffect.h"

#include "../../NodeAction.h"
#include "ItemAction.h"
#include "api/NodeCalls.h"
#include "api/Api.h"
#include "common/Clock.h"
#include "data/Global.h"
#include "common/Logger.h"
#include "proxy/Network.h"
#include "common/NodeConnectStatus.h"
#include "proxy/ProxyService.h"
#include "common/Tools.h"
#include "common/Env.h"
#include "session/Session.h"
#include "widgets/home/scaffold/ScaffoldAction.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const Logger &log() {
    return Logger::of(QStringLiteral("/node/home/group_component/item_component/effect"));
}

qint64 nodeIdOf(const QVariantMap &node) {
    return Tools::getIntValue(node, {QStringLiteral("node_id")});
}

// The node as the log shows it: never with its password.
QString nodeJsonForLog(const QVariantMap &node) {
    // The copy leaves the caller's map untouched, and only a key already present is masked, so no
    // password key is ever added.
    QVariantMap shown = node;
    if (shown.contains(QStringLiteral("password")))
        shown.insert(QStringLiteral("password"), QStringLiteral("******"));
    return QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(shown)).toJson(QJsonDocument::Compact));
}

// Measures one node and writes the figure into its current row.
QCoro::Task<> probeNode(Context<NodeState> ctx, qint64 nodeId, QString ip, int port) {
    Network *network = ctx.env().network;
    if (!network)
        co_return;
    const int delay = co_await network->pingMs(ip, port);
    // The page may close while the ping runs; the figure is dropped then instead of being
    // dispatched into a dead context.
    if (!ctx.alive())
        co_return;
    ctx.dispatch(ItemActionCreator::itemDelay(nodeId, delay));
}

struct Probe {
    qint64 nodeId;
    QString ip;
    int port;
    int sequence;
};

// One task walks the rows in order and starts each probe on time, so a page of thousands of
// nodes holds one timer instead of one per row. Probes overlap; each ends on its own.
QCoro::Task<> runProbeRound(Context<NodeState> ctx, int generation, QList<Probe> probes) {
    Clock *clock = ctx.env().clock;
    const qint64 start = clock->nowMs();
    for (const Probe &p : probes) {
        // Each probe is due at its sequence times the step plus the start delay, counted from the
        // round's first clock reading: sequence 3 is due at 3 × 110 + 300 = 630 ms. A round
        // running late gets a wait of zero or less and starts the probe at once.
        const qint64 wait =
            start + qint64(p.sequence) * ItemTiming::probeStepMs + ItemTiming::probeStartMs - clock->nowMs();
        if (wait > 0)
            co_await clock->sleep(static_cast<int>(wait));
        // A newer build changes the generation, so a stale round stops here instead of probing
        // rows that no longer match.
        if (!ctx.alive() || ctx.state().generation != generation)
            co_return;
        // Spawned, not awaited, so a slow ping does not hold back the next row's start.
        ctx.spawn(probeNode(ctx, p.nodeId, p.ip, p.port));
    }
}

QCoro::Task<> probeAfterPress(Context<NodeState> ctx, qint64 nodeId, QString ip, int port) {
    co_await ctx.env().clock->sleep(ItemTiming::pressProbeMs);
    if (!ctx.alive())
        co_return;
    co_await probeNode(ctx, nodeId, ip, port);
}

QCoro::Task<> saveSelectionLater(Context<NodeState> ctx, QString name) {
    co_await ctx.env().clock->sleep(ItemTiming::pressSaveMs);
    if (!ctx.alive())
        co_return;
    log().log("点击节点保存选择的节点，当前节点名: " + name);
    if (!ctx.env().global->save())
        log().log(QStringLiteral("本地数据保存失败"));
}

bool _onPressItemAction(const QVariantMap &node, const Context<NodeState> &ctx) {
    const Env &env = ctx.env();
    const qint64 nodeId = nodeIdOf(node);
    const QString name = Tools::getStringValue(node, {QStringLiteral("name")});
    // The probe starts before any check, so even a press that changes nothing refreshes the row's
    // latency.
    ctx.spawn(probeAfterPress(ctx, nodeId, Tools::getStringValue(node, {QStringLiteral("server_ip")}),
                              static_cast<int>(Tools::getIntValue(node, {QStringLiteral("server_port")}))));
    const NodeState state = ctx.state();
    if (!env.session)
        return true;
    if (state.isSwitchingProxy()) {
        log().log(QStringLiteral("_onPressItemAction, 正在切换中，跳过."));
        return true;
    }
    log().log("_onPressItemAction, node: " + QString::number(nodeId) + ", " + name +
              ", detail: " + nodeJsonForLog(node));

    const QVariantMap previous = state.session.selectedNode();
    const qint64 previousId = nodeIdOf(previous);
    // Pressing the node that is already selected changes nothing.
    if (nodeId == previousId) {
        log().log(QStringLiteral("_onPressItemAction, 已是当前节点，跳过."));
        return true;
    }
    const bool connected = state.session.vpnIsOpen;
    const QString status = Tools::getStringValue(node, {QStringLiteral("connect_status")});
    // Only while the VPN is open must the node's status be normal; with it closed any node can be
    // chosen. The refusal goes to the scaffold with the parsed reason, or an empty body when the
    // status yields none.
    if (connected && status != QLatin1String(NodeConnectStatus::normal)) {
        log().log(QStringLiteral("_onPressItemAction, 节点不可用: ") + status + "，跳过.");
        ctx.broadcast(
            Action(ScaffoldAction::nodeConnectStatusInvalid,
                   QVariantMap{
                       {QStringLiteral("title"), QStringLiteral("切换节点不成功")},
                       {QStringLiteral("body"), NodeConnectStatus::parseReason(status).value_or(QString())},
                       {QStringLiteral("node"), node},
                   }));
        return true;
    }

    // The selection goes into the session's local data here; writing it to disk follows 300 ms
    // later in saveSelectionLater.
    env.session->setLocal(QStringLiteral("selectedNode"), node);
    if (previousId > 0) {
        // A previous id of 0 means nothing was selected; otherwise the old row, if it is still on
        // the page, is re-sent its own record.
        if (const ItemState *row = state.findItem(previousId))
            ctx.dispatch(ItemActionCreator::itemUpdate(previousId, row->item));
    }
    ctx.dispatch(ItemActionCreator::itemUpdate(nodeId, node));
    ctx.dispatch(NodeActionCreator::selectNode(nodeId));
    ctx.spawn(saveSelectionLater(ctx, name));
    // Only a running connection is switched; when disconnected the new selection is just stored.
    if (connected)
        ctx.broadcast(Action(ScaffoldAction::switchProxyNode, node));
    return true;
}

QCoro::Task<> collect(Context<NodeState> ctx, QVariantMap node) {
    const qint64 nodeId = nodeIdOf(node);
    QCoro::Task<NodeCalls::CollectResult> call =
        NodeCalls::collect(*ctx.env().api, nodeId, ItemTiming::collectToastMs);
    const NodeCalls::CollectResult result = co_await call;
    if (!ctx.alive())
        co_return;
    // The busy flag clears before the result is checked, so a failed call also leaves the button
    // usable again.
    ctx.dispatch(ItemActionCreator::netCollectingItem(nodeId, false));
    if (!result.ok)
        co_return;
    if (Global *global = ctx.env().global)
        global->updateData(result.globalDataRaw);
    // The row's current record is preferred over the one captured at the press, since the row may
    // have been updated during the call; the pressed record stands in when the row is gone.
    const NodeState s = ctx.state();
    const ItemState *row = s.findItem(nodeId);
    QVariantMap item = row ? row->item : node;
    item.insert(QStringLiteral("is_collected"), result.isCollected);
    ctx.dispatch(ItemActionCreator::itemUpdate(nodeId, item));
}

bool _onPressCollectButtonAction(const QVariantMap &node, const Context<NodeState> &ctx) {
    const qint64 nodeId = nodeIdOf(node);
    log().log("_onPressCollectButtonAction, node: " + QString::number(nodeId) + ", " +
              Tools::getStringValue(node, {QStringLiteral("name")}));
    const NodeState s = ctx.state();
    const ItemState *row = s.findItem(nodeId);
    // A second press while the request runs is ignored; a node with no row on the page goes ahead.
    if (row && row->isCollecting) {
        log().log(QStringLiteral("_onPressCollectButtonAction, 操作中，跳过."));
        return true;
    }
    if (!ctx.env().api)
        return true;
    // The row is marked busy before the call starts, which is what the check above reads on a
    // repeated press.
    ctx.dispatch(ItemActionCreator::netCollectingItem(nodeId, true));
    ctx.spawn(collect(ctx, node));
    return true;
}

} // namespace

void startLatencyProbes(const Context<NodeState> &ctx) {
    if (!ctx.env().network || !ctx.env().clock)
        return;
    const NodeState s = ctx.state();
    QList<Probe> probes;
    probes.reserve(s.nodeCount());
    for (const GroupState &g : s.groups)
        for (const ItemState &i : g.items)
            probes.push_back(Probe{
                i.nodeId, Tools::getStringValue(i.item, {QStringLiteral("server_ip")}),
                static_cast<int>(Tools::getIntValue(i.item, {QStringLiteral("server_port")})), i.sequence});
    // An empty page spawns no round.
    if (!probes.isEmpty())
        ctx.spawn(runProbeRound(ctx, s.generation, std::move(probes)));
}

Effect<NodeState> buildItemEffect() {
    return Effect<NodeState>()
        .on(ItemAction::pressItem, &_onPressItemAction)
        .on(ItemAction::pressCollectButton, &_onPressCollectButtonAction);
}
