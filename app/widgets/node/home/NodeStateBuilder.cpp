#include "NodeStateBuilder.h"

#include "proxy/Network.h"
#include "common/Tools.h"
#include "common/Env.h"
#include "data/Global.h"
#include "session/Session.h"

int NodeState::nodeCount() const {
    int n = 0;
    for (const GroupState &g : groups)
        n += static_cast<int>(g.items.size());
    return n;
}

const ItemState *NodeState::findItem(qint64 nodeId) const {
    for (const GroupState &g : groups)
        for (const ItemState &i : g.items)
            if (i.nodeId == nodeId)
                return &i;
    return nullptr;
}

namespace {

const QString &nodeListKey() {
    static const QString key = QStringLiteral("node_list");
    return key;
}

QVariant delayOf(const NodeBuildInput &input, const QString &address, int port) {
    if (!input.lastPing)
        return {};
    const std::optional<int> delay = input.lastPing(address, port);
    return delay ? QVariant(*delay) : QVariant();
}

// The rows of the previous state, when it was built from these very records (a redraw after the
// settings, say): nothing is read from the records again, which at thousands of nodes means
// thousands of cache misses. The rows come out as a fresh build would make them: latency from the
// cache, no favourite request running. False, and nothing taken, when any record differs.
bool takeOverRows(const NodeBuildInput &input, NodeBuild &build) {
    const NodeState *previous = input.previous;
    if (!previous || !previous->session.nodeGroups.isSharedWith(input.session.nodeGroups))
        return false;
    const QList<GroupState> &before = previous->groups;
    qsizetype g = 0;
    for (const QVariant &groupValue : input.session.nodeGroups) {
        if (groupValue.typeId() != QMetaType::QVariantMap)
            continue;
        if (g >= before.size())
            return false;
        const QList<ItemState> &items = before[g++].items;
        const QVariantList nodes = groupValue.toMap().value(nodeListKey()).toList();
        qsizetype i = 0;
        for (const QVariant &nodeValue : nodes) {
            if (nodeValue.typeId() != QMetaType::QVariantMap)
                continue;
            // The record's identity, read from the list: the record itself is not touched.
            if (i >= items.size() || !static_cast<const QVariantMap *>(nodeValue.constData())->isSharedWith(items[i].item))
                return false;
            ++i;
        }
        if (i != items.size())
            return false;
    }
    if (g != before.size())
        return false;

    const qint64 selected = input.session.selectedNodeId();
    bool matched = false;
    QList<GroupState> groups = before;
    for (GroupState &group : groups) {
        for (qsizetype i = 0; i < group.items.size(); ++i) {
            const ItemState &item = std::as_const(group.items)[i];
            const QVariant delay = delayOf(input, item.address, item.port);
            if (item.delay != delay || item.isCollecting) {
                ItemState &edited = group.items[i];
                edited.delay = delay;
                edited.isCollecting = false;
            }
            if (selected > 0 && !matched && item.nodeId == selected) {
                matched = true;
                build.selection = NodeBuild::Selection::refreshed;
                build.selectedNode = item.item;
            }
        }
    }
    build.state.groups = std::move(groups);
    // Only a list that publishes nodes can say the selected one is gone.
    if (selected > 0 && !matched && build.state.nodeCount() > 0)
        build.selection = NodeBuild::Selection::dropped;
    build.state.selectedNodeId = matched ? selected : 0;
    return true;
}

} // namespace

NodeBuild buildNodeState(const NodeBuildInput &input) {
    static const QString groupIdKey = QStringLiteral("group_id");
    static const QString nameKey = QStringLiteral("name");
    static const QString descriptionKey = QStringLiteral("description");
    // Read once per group: the path made once, not per read.
    static const QStringList groupIdPath{groupIdKey};

    NodeBuild build;
    NodeState &s = build.state;
    s.generation = input.generation;
    s.session = input.session;
    s.unreadMessages = input.session.unreadCount.value_or(0);
    if (input.session.unreadMessage.typeId() == QMetaType::QVariantMap)
        s.announcement = input.session.unreadMessage;
    if (takeOverRows(input, build))
        return build;

    const qint64 selected = input.session.selectedNodeId();
    bool matched = false;
    int sequence = 0;
    const NodeIndex *index =
        input.index && input.index->indexes(input.session.nodeGroups) ? input.index.get() : nullptr;
    qsizetype groupAt = 0;
    for (const QVariant &groupValue : input.session.nodeGroups) {
        if (groupValue.typeId() != QMetaType::QVariantMap)
            continue;
        const QList<NodeKey> *keys = index ? &index->groups().at(groupAt++) : nullptr;
        const QVariantMap group = groupValue.toMap();
        GroupState g;
        g.group = QVariantMap{
            {groupIdKey, group.value(groupIdKey)},
            {nameKey, group.value(nameKey)},
            {descriptionKey, group.value(descriptionKey)},
        };
        const qint64 groupId = Tools::getIntValue(group, groupIdPath);
        const QVariantList nodes = group.value(nodeListKey()).toList();
        g.items.reserve(nodes.size());
        for (const QVariant &nodeValue : nodes) {
            if (nodeValue.typeId() != QMetaType::QVariantMap)
                continue;
            // Shared with the session's copy: nothing here writes to it.
            QVariantMap record = nodeValue.toMap();
            const NodeKey key = keys ? keys->at(g.items.size()) : NodeKey::of(record);
            ItemState item;
            item.setRecord(std::move(record), key);
            item.nodeId = key.nodeId;
            item.groupId = groupId;
            item.sequence = sequence++;
            item.delay = delayOf(input, item.address, item.port);
            if (selected > 0 && !matched && item.nodeId == selected) {
                matched = true;
                build.selection = NodeBuild::Selection::refreshed;
                build.selectedNode = item.item;
            }
            g.items.push_back(std::move(item));
        }
        s.groups.push_back(std::move(g));
    }
    if (!s.groups.isEmpty()) {
        s.groups.first().isFirst = true;
        s.groups.last().isLast = true;
    }
    // Only a list that publishes nodes can say the selected one is gone: an empty one (nothing
    // loaded yet, or a service answering badly) leaves the user's choice alone.
    if (selected > 0 && !matched && sequence > 0)
        build.selection = NodeBuild::Selection::dropped;
    s.selectedNodeId = matched ? selected : 0;
    return build;
}

NodeBuild initNodeState(const Env &env, int generation, const NodeState *previous) {
    NodeBuildInput input;
    input.generation = generation;
    input.previous = previous;
    if (env.global)
        input.index = env.global->nodeIndex();
    if (env.session)
        input.session = env.session->value();
    if (Network *network = env.network)
        input.lastPing = [network](const QString &ip, int port) {
            return network->getLastPingResult(ip, port);
        };
    return buildNodeState(input);
}

std::optional<QString> applySelection(const Env &env, const NodeBuild &build) {
    Session *session = env.session;
    if (!session)
        return std::nullopt;
    switch (build.selection) {
    case NodeBuild::Selection::refreshed:
        session->setLocal(QStringLiteral("selectedNode"), build.selectedNode);
        break;
    case NodeBuild::Selection::dropped: {
        const QString name = Tools::getStringValue(session->value().local,
                                                   {QStringLiteral("selectedNode"), QStringLiteral("name")});
        session->setLocal(QStringLiteral("selectedNode"), QVariantMap());
        return name;
    }
    case NodeBuild::Selection::none:
        break;
    }
    return std::nullopt;
}
