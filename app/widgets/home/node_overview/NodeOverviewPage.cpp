/*
 * Builds the node overview tab. NodeOverviewLook flattens the global node groups into view rows, a
 * reducer keeps a refresh flag and an update counter, and one effect runs pull-to-refresh. The
 * store reads most of its properties straight from the Env's Global and ProxyService, so the page
 * state carries only isRefreshing and updateCount. A pull dispatches pullToRefresh. The effect
 * sees it first and returns true to swallow it while a refresh is running. Otherwise it spawns the
 * refresh and returns false, so the reducer sets isRefreshing. The refreshed action later clears
 * the flag.
 */
#include "NodeOverviewPage.h"

#include "common/Global.h"
#include "common/ProxyService.h"
#include "common/Tools.h"
#include "common/ui/RadiusCss.h"

#include <QColor>

namespace NodeOverviewLook {

namespace {
// Copies RadiusCss's corner values for a list position into the map keys the view reads.
QVariantMap corners(int index, bool last) {
    const Corners c = RadiusCss::listItemByState(index, last);
    return {{"topLeft", c.topLeft},
            {"topRight", c.topRight},
            {"bottomLeft", c.bottomLeft},
            {"bottomRight", c.bottomRight}};
}
} // namespace

// Example: one group holding nodes A and B, with B's node_id equal to selectedNodeId 7, gives a
// header with count "2 个节点", then A with corners(0, false) and selected false, then B with
// corners(1, true) and selected true. The index restarts at 0 in each group, so every group forms
// its own card.
QVariantList rows(const QVariantList &nodeGroupList, qint64 selectedNodeId) {
    QVariantList out;
    for (const QVariant &g : nodeGroupList) {
        const QVariantMap group = g.toMap();
        const QVariantList nodes = group.value(QStringLiteral("node_list")).toList();
        out << QVariantMap{{"kind", "group"},
                           {"name", Tools::getStringValue(group, {"name"})},
                           {"count", QStringLiteral("%1 个节点").arg(nodes.size())}};
        for (int i = 0; i < nodes.size(); ++i) {
            const QVariantMap node = nodes[i].toMap();
            QStringList tags;
            // Empty tag strings are dropped, so the view never draws a blank tag.
            for (const QVariant &t : node.value(QStringLiteral("tag_list")).toList())
                if (!t.toString().isEmpty())
                    tags << t.toString();
            out << QVariantMap{{"kind", "node"},
                               {"name", Tools::getStringValue(node, {"name"})},
                               {"record", node},
                               {"tags", tags},
                               {"selected", Tools::getIntValue(node, {"node_id"}, 0) == selectedNodeId &&
                                                selectedNodeId > 0},
                               {"corners", corners(i, i == nodes.size() - 1)}};
        }
    }
    return out;
}

} // namespace NodeOverviewLook

namespace {
// Bumping the counter makes the new state compare unequal to the old one, even though nothing else
// changed.
NodeOverviewState _onUpdateMainUI(const NodeOverviewState &state) {
    NodeOverviewState next = state;
    ++next.updateCount;
    return next;
}

NodeOverviewState _onPullToRefresh(const NodeOverviewState &state) {
    NodeOverviewState next = state;
    next.isRefreshing = true;
    return next;
}

// The bool payload is unused. The counter bump gives an unequal state even when isRefreshing was
// already false.
NodeOverviewState _onRefreshed(const NodeOverviewState &state, const bool &) {
    NodeOverviewState next = state;
    next.isRefreshing = false;
    ++next.updateCount;
    return next;
}

// A pull refreshes the global data now; the flag clears whatever the outcome.
bool _onPullToRefreshEffect(const Context<NodeOverviewState> &ctx) {
    Global *global = ctx.env().global;
    // Returning true here keeps the reducer from running, so a second pull during a refresh starts
    // nothing.
    if (!global || ctx.state().isRefreshing)
        return true;
    // The coroutine takes the Global pointer and a copy of ctx by value, so it outlives this call.
    // alive() is checked after the await because the page may be gone by then.
    ctx.spawn([](Global *g, Context<NodeOverviewState> c) -> QCoro::Task<> {
        const bool ok = co_await g->updateGlobalData(true);
        if (c.alive())
            c.dispatch(Action(NodeOverviewAction::refreshed, ok));
    }(global, ctx));
    // Returning false passes the action on to the reducer, which sets isRefreshing.
    return false;
}
} // namespace

NodeOverviewPage::NodeOverviewPage(const Env &env)
    : Page<NodeOverviewState>(
          env, NodeOverviewState{},
          Reducer<NodeOverviewState>()
              .on(NodeOverviewAction::updateMainUI, &_onUpdateMainUI)
              .on(NodeOverviewAction::pullToRefresh, &_onPullToRefresh)
              .on(NodeOverviewAction::refreshed, &_onRefreshed),
          Effect<NodeOverviewState>().on(NodeOverviewAction::pullToRefresh, &_onPullToRefreshEffect)) {}

// The store gets the page as its QObject parent, so Qt deletes it along with the page.
RoutePage NodeOverviewPage::build(const Env &env, const RouteParams &) {
    auto page = std::make_unique<NodeOverviewPage>(env);
    auto *store = new NodeOverviewStore(page.get(), page.get());
    return {std::move(page), store, QUrl(QStringLiteral("qrc:/Pomarel/Home/NodeOverviewView.qml"))};
}

NodeOverviewStore::NodeOverviewStore(NodeOverviewPage *page, QObject *parent)
    : PageStore(page, parent)
    , m_page(page) {
    // Connection text and colour come from the proxy rather than page state, so this link re-emits
    // changed on each VPN change. Without a proxy, nothing is connected.
    if (ProxyService *proxy = page->env().proxy)
        connect(proxy, &ProxyService::vpnIsOpenChanged, this, &PageStore::changed);
}

QString NodeOverviewStore::selectedName() const {
    const Global *global = m_page->env().global;
    const QString name = global ? Tools::getStringValue(global->selectedNode(), {"name"}) : QString();
    return name.isEmpty() ? QStringLiteral("未选择节点") : name;
}

QVariant NodeOverviewStore::selectedRecord() const {
    const Global *global = m_page->env().global;
    return global ? QVariant(global->selectedNode()) : QVariant();
}

QString NodeOverviewStore::connectionText() const {
    const ProxyService *proxy = m_page->env().proxy;
    return proxy && proxy->vpnIsOpen() ? QStringLiteral("已连接") : QStringLiteral("未连接");
}

QColor NodeOverviewStore::connectionColor() const {
    const ProxyService *proxy = m_page->env().proxy;
    // Picks one of two fixed colours, using the same test as connectionText.
    return QColor::fromRgba(proxy && proxy->vpnIsOpen() ? 0xFF15C073 : 0xFF999999);
}

QVariantList NodeOverviewStore::rows() const {
    const Global *global = m_page->env().global;
    if (!global)
        return {};
    // A selected node without a node_id gives 0, which rows treats as no selection.
    return NodeOverviewLook::rows(global->nodeGroupList,
                                  Tools::getIntValue(global->selectedNode(), {"node_id"}, 0));
}

bool NodeOverviewStore::refreshing() const {
    return m_page->state().isRefreshing;
}

QString NodeOverviewStore::serverTime() const {
    const Global *global = m_page->env().global;
    // Returns an empty string when there is no Global.
    return global ? Tools::getStringValue(global->imageTextData, {"server_time"}) : QString();
}

void NodeOverviewStore::pullToRefresh() {
    m_page->dispatch(Action(NodeOverviewAction::pullToRefresh));
}
