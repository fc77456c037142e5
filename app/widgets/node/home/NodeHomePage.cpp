/*
 * Wires the node home page and exposes its state to the view. The page is built with its own
 * reducer and effect, a group list adapter and three effect-only components, and NodeHomeLook
 * holds the pure choices of what to display. NodeHomeStore reads the page state for its properties
 * and turns view input into dispatched actions. On every state change syncRows rebuilds the flat
 * list of header, node and footer rows, reusing a node's row source when nothing it shows has
 * changed, so the model sees only real changes.
 */
#include "NodeHomePage.h"

#include "NodeAction.h"
#include "NodeEffect.h"
#include "NodeReducer.h"
#include "checkin/DailyCheckInAction.h"
#include "checkin/DailyCheckInEffect.h"
#include "common/Logger.h"
#include "proxy/Network.h"
#include "proxy/ProxyMode.h"
#include "common/Tools.h"
#include "common/Env.h"
#include "framework/RowListModel.h"
#include "group/GroupAction.h"
#include "group/GroupEffect.h"
#include "group/GroupReducer.h"
#include "group/item/ItemAction.h"
#include "group/item/ItemDisplay.h"
#include "group/item/ItemEffect.h"

NodeHomePage::NodeHomePage(const Env &env, const RouteParams &)
    : Page<NodeState>(env, NodeState{}, buildNodeReducer(), buildNodeEffect()) {
    addAdapter(buildGroupListAdapter());
    // The group, row and check-in components work on the whole page state.
    const Connector<NodeState, NodeState> whole{
        .get = [](const NodeState &s) { return s; },
        .set = [](const NodeState &, const NodeState &c) { return c; },
    };
    // Each component gets an empty reducer, so it adds effects only; through `whole` it reads the
    // full state and whatever it sets replaces the full state.
    addComponent(whole, Reducer<NodeState>(), buildGroupEffect());
    addComponent(whole, Reducer<NodeState>(), buildItemEffect());
    addComponent(whole, Reducer<NodeState>(), buildDailyCheckInEffect());
}

namespace NodeHomeLook {

// Reloading wins over everything: a page with groups still shows the loading body while a reload
// runs.
Body body(const NodeState &s, bool groupListEmpty) {
    if (s.isReloading)
        return Body::loading;
    return groupListEmpty ? Body::empty : Body::list;
}

// An unreachable service is reported before a failed reload; with neither, the text says there are
// no nodes.
QString emptyText(const NodeState &s) {
    if (s.session.serviceUnreachable)
        return QStringLiteral("无法连接服务器，请点击重试");
    return s.reloadFailed ? QStringLiteral("获取节点出错，请点击重试") : QStringLiteral("暂无可用节点");
}

// Switching takes precedence over the connection: a switch while connected still shows the
// switching text and colour.
std::pair<QString, QColor> status(bool switching, bool connected) {
    if (switching)
        return {QStringLiteral("切换中"), QColor(0xFFF79900)};
    if (connected)
        return {QStringLiteral("已连接"), QColor(0xFF15C073)};
    return {QStringLiteral("未连接"), QColor(0xFF999999)};
}

bool showAnnouncement(const NodeState &s, bool flagOn) {
    // An empty map (what the service sends once every message is read) or a message without text
    // has nothing to scroll: the bar would be an empty strip.
    return flagOn && s.unreadMessages > 0 && s.announcement.typeId() == QMetaType::QVariantMap &&
           !Tools::getStringValue(s.announcement.toMap(), {QStringLiteral("concat_text")})
                .trimmed()
                .isEmpty();
}

// Only text longer than 100 characters gets 40: 101 characters give 40, exactly 100 give 20.
int announcementSpeed(const QString &text) {
    return text.size() > 100 ? 40 : 20;
}

// Builds the screen-reader text for a node row. A latency that is null or not a number reads as
// not measured; zero or below reads as timed out; 85 reads as 85 ms. A blank name is replaced by a
// placeholder, and the chosen state is always appended.
QString spokenRow(const QString &name, const QVariant &latency, bool chosen) {
    QString delay = QStringLiteral("延迟未测");
    if (!Tools::isNullValue(latency) && Tools::isNumber(latency)) {
        const qint64 ms = latency.toLongLong();
        delay = ms <= 0 ? QStringLiteral("延迟超时") : QStringLiteral("延迟 %1 毫秒").arg(ms);
    }
    return (name.trimmed().isEmpty() ? QStringLiteral("未命名节点") : name.trimmed()) + QStringLiteral(", ") + delay +
           (chosen ? QStringLiteral(", 已选中") : QStringLiteral(", 未选中"));
}

} // namespace NodeHomeLook

namespace {
// The roles the row model exposes; the header, item and footer maps use these names as keys, and
// "key" is also the identity role handed to the model.
const QList<QByteArray> rowRoles{
    "key",       "kind",      "groupId",       "title",    "description",  "isFirstGroup", "nodeId",
    "tags",      "flag",      "bandwidthText", "rateText", "delayText",    "delayColor",   "loadText",
    "loadColor", "starImage", "isCollecting",  "isChosen", "firstInGroup", "lastInGroup",
    "spokenName",
};
} // namespace

// The model identifies rows by their "key" role.
NodeHomeStore::NodeHomeStore(NodeHomePage *page)
    : StoreOf(page)
    , m_rows(new RowListModel(rowRoles, "key", this)) {
    // Every page state change rebuilds the rows; the call below fills the model before the first
    // change arrives.
    connect(this, &PageStore::changed, this, &NodeHomeStore::syncRows);
    syncRows();
}

// A display switch from the session, looked up by name.
bool NodeHomeStore::flag(const char *key) const {
    return state().session.visible(QString::fromLatin1(key));
}

bool NodeHomeStore::connected() const {
    return state().session.vpnIsOpen;
}

QVariantMap NodeHomeStore::selectedNode() const {
    return state().session.selectedNode();
}

// Parsed from the locally stored selectedProxyMode value.
QString NodeHomeStore::modeName() const {
    return ProxyMode::parseName(
        Tools::getValue(state().session.local, {QStringLiteral("selectedProxyMode")}));
}

QString NodeHomeStore::statusText() const {
    return NodeHomeLook::status(state().isSwitchingProxy(), connected()).first;
}

QColor NodeHomeStore::statusColor() const {
    return NodeHomeLook::status(state().isSwitchingProxy(), connected()).second;
}

bool NodeHomeStore::showAnnouncement() const {
    return NodeHomeLook::showAnnouncement(state(), flag("node_top_announcement"));
}

QString NodeHomeStore::announcementText() const {
    return Tools::getStringValue(state().announcement.toMap(), {QStringLiteral("concat_text")});
}

int NodeHomeStore::announcementSpeed() const {
    return NodeHomeLook::announcementSpeed(announcementText());
}

QString NodeHomeStore::announcementTooltip() const {
    return QStringLiteral("点击查看未读消息");
}

// Maps the body choice to the string the view switches on; the list case breaks out to the final
// return.
QString NodeHomeStore::body() const {
    // The list counts as empty when the session has no node groups, not when the page's own groups
    // are empty.
    switch (NodeHomeLook::body(state(), state().session.nodeGroups.isEmpty())) {
    case NodeHomeLook::Body::loading:
        return QStringLiteral("loading");
    case NodeHomeLook::Body::empty:
        return QStringLiteral("empty");
    case NodeHomeLook::Body::list:
        break;
    }
    return QStringLiteral("list");
}

QString NodeHomeStore::emptyText() const {
    return NodeHomeLook::emptyText(state());
}

QObject *NodeHomeStore::rows() const {
    return m_rows;
}

QString NodeHomeStore::serverTime() const {
    return Tools::getStringValue(state().session.imageTexts, {QStringLiteral("server_time")});
}

QColor NodeHomeStore::checkInColor() const {
    return QColor(
        DailyCheckIn::entryColor(Tools::getBoolValue(state().session.local, {"user", "is_checked_in"})));
}

// Builds one node's row map from its item data. The raw delay is parsed into a text and colour,
// the load colour is derived from load_state together with load_speed, and the spoken name uses
// the raw delay as well.
QVariantMap NodeHomeStore::itemRow(const ItemState &i, const QString &key, bool chosen, bool first, bool last) {
    const QVariantMap &n = i.item;
    const Network::DelayDisplay delay = Network::parseDelayColorAndText(i.delay);
    const QString loadSpeed = Tools::getStringValue(n, {QStringLiteral("load_speed")});
    return QVariantMap{
        {QStringLiteral("key"), key},
        {QStringLiteral("kind"), QStringLiteral("item")},
        {QStringLiteral("groupId"), i.groupId},
        {QStringLiteral("nodeId"), i.nodeId},
        {QStringLiteral("title"), Tools::getStringValue(n, {QStringLiteral("name")})},
        {QStringLiteral("tags"), n.value(QStringLiteral("tag_list")).toStringList()},
        {QStringLiteral("flag"),
         QVariantMap{{QStringLiteral("image_url"), n.value(QStringLiteral("image_url"))}}},
        {QStringLiteral("bandwidthText"), Tools::getStringValue(n, {QStringLiteral("bandwidth")})},
        {QStringLiteral("rateText"), ItemDisplay::rateText(n.value(QStringLiteral("flow_calc_rate")))},
        {QStringLiteral("delayText"), delay.text},
        {QStringLiteral("delayColor"), delay.color},
        {QStringLiteral("loadText"), loadSpeed},
        {QStringLiteral("loadColor"),
         ItemDisplay::loadColor(Tools::getStringValue(n, {QStringLiteral("load_state")}), loadSpeed)},
        {QStringLiteral("starImage"),
         ItemDisplay::starImage(Tools::getBoolValue(n, {QStringLiteral("is_collected")}))},
        {QStringLiteral("isCollecting"), i.isCollecting},
        {QStringLiteral("isChosen"), chosen},
        {QStringLiteral("firstInGroup"), first},
        {QStringLiteral("lastInGroup"), last},
        {QStringLiteral("spokenName"),
         NodeHomeLook::spokenRow(Tools::getStringValue(n, {QStringLiteral("name")}), i.delay, chosen)},
    };
}

// A row source for one node; its key is "n" plus the node id, so node 42 is "n42". It keeps every
// input its row map depends on, and shows reports whether new inputs would give the same row.
struct NodeHomeStore::NodeRow : RowSource {
    NodeRow(const ItemState &item, bool chosen, bool first, bool last)
        : item(item), key(QStringLiteral("n%1").arg(item.nodeId)), chosen(chosen), first(first), last(last) {}
    QVariantMap make() const override { return itemRow(item, key, chosen, first, last); }
    bool shows(const ItemState &i, bool c, bool f, bool l) const {
        return chosen == c && first == f && last == l && item == i;
    }
    ItemState item;
    QString key;
    bool chosen;
    bool first;
    bool last;
};

// Rows come in order: per group a header keyed "g" plus the group id, then its nodes, then one
// footer if there is any group. Groups 3 (nodes 7, 9) and 5 (node 2) give g3, n7, n9, g5, n2,
// footer. The reserve counts every node, every header and the footer.
void NodeHomeStore::syncRows() {
    const NodeState &s = state();
    QList<RowListModel::Row> rows;
    rows.reserve(s.nodeCount() + s.groups.size() + 1);
    QHash<qint64, std::shared_ptr<const NodeRow>> cache;
    cache.reserve(s.nodeCount());
    for (const GroupState &g : s.groups) {
        const qint64 groupId = Tools::getIntValue(g.group, {QStringLiteral("group_id")});
        const QString key = QStringLiteral("g%1").arg(groupId);
        rows.push_back({key,
                        QVariantMap{
                            {QStringLiteral("key"), key},
                            {QStringLiteral("kind"), QStringLiteral("header")},
                            {QStringLiteral("groupId"), groupId},
                            {QStringLiteral("title"), Tools::getStringValue(g.group, {QStringLiteral("name")})},
                            {QStringLiteral("description"),
                             Tools::getStringValue(g.group, {QStringLiteral("description")})},
                            {QStringLiteral("isFirstGroup"), g.isFirst},
                        },
                        nullptr});
        for (qsizetype k = 0; k < g.items.size(); ++k) {
            const ItemState &i = g.items.at(k);
            // A selected id of zero or below marks no row as chosen.
            const bool chosen = s.selectedNodeId > 0 && i.nodeId == s.selectedNodeId;
            // A group with a single node has that row marked both first and last.
            const bool first = k == 0, last = k == g.items.size() - 1;
            // A node whose row would look the same keeps its source: the model sees no change.
            std::shared_ptr<const NodeRow> row = m_cache.value(i.nodeId);
            if (!row || !row->shows(i, chosen, first, last))
                row = std::make_shared<const NodeRow>(i, chosen, first, last);
            rows.push_back({row->key, {}, row});
            // The new cache keeps only nodes present in this pass, so sources of nodes that left
            // the page are dropped.
            cache.insert(i.nodeId, std::move(row));
        }
    }
    if (!s.groups.isEmpty())
        rows.push_back({QStringLiteral("footer"),
                        QVariantMap{{QStringLiteral("key"), QStringLiteral("footer")},
                                    {QStringLiteral("kind"), QStringLiteral("footer")}},
                        nullptr});
    // The cache is replaced before the model update so the next sync compares against the rows now
    // shown.
    m_cache = std::move(cache);
    m_rows->setRows(std::move(rows));
}

// An id that is not in the current state is ignored.
void NodeHomeStore::pressItem(qint64 nodeId) {
    if (const ItemState *i = m_page->state().findItem(nodeId))
        m_page->dispatch(ItemActionCreator::pressItem(i->item));
}

// A press is ignored for an unknown id or while the item's isCollecting flag is set.
void NodeHomeStore::pressCollect(qint64 nodeId) {
    const ItemState *i = m_page->state().findItem(nodeId);
    if (i && !i->isCollecting)
        m_page->dispatch(ItemActionCreator::pressCollectButton(i->item));
}

// Dispatches for the first group whose group_id matches; with no match nothing is dispatched.
void NodeHomeStore::tapGroupInfo(qint64 groupId) {
    for (const GroupState &g : m_page->state().groups)
        if (Tools::getIntValue(g.group, {QStringLiteral("group_id")}) == groupId)
            return m_page->dispatch(GroupActionCreator::tapGroupInfo(g.group));
}

void NodeHomeStore::pressKnowMore() {
    m_page->dispatch(GroupActionCreator::pressKnowMore());
}

void NodeHomeStore::pressNeedMoreNode() {
    m_page->dispatch(GroupActionCreator::pressNeedMoreNode());
}

void NodeHomeStore::pressDailyCheckIn() {
    m_page->dispatch(DailyCheckInActionCreator::pressDailyCheckIn());
}

void NodeHomeStore::pullToRefresh() {
    m_page->dispatch(NodeActionCreator::pullToRefresh());
}

void NodeHomeStore::pressAnnouncement() {
    m_page->dispatch(NodeActionCreator::pressAnnouncementMessage());
}

// Asks the effect to fetch from the service, not just to rebuild from the data already held.
void NodeHomeStore::reload() {
    m_page->dispatch(NodeActionCreator::reloadNodeData(true));
}

// The effect opens the settings page and redraws the page once it closes.
void NodeHomeStore::openSettings() {
    m_page->dispatch(NodeActionCreator::openSettings());
}
