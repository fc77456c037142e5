#include "NodeStateBuilder.h"

#include "proxy/Network.h"
#include "common/Tools.h"
#include "common/Env.h"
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

NodeBuild buildNodeState(const NodeBuildInput &input) {
    static const QString groupIdKey = QStringLiteral("group_id");
    static const QString nameKey = QStringLiteral("name");
    static const QString descriptionKey = QStringLiteral("description");
    static const QString nodeListKey = QStringLiteral("node_list");
    static const QString nodeIdKey = QStringLiteral("node_id");
    static const QString ipKey = QStringLiteral("server_ip");
    static const QString portKey = QStringLiteral("server_port");
    // Read once per node: paths made once, not per read.
    static const QStringList groupIdPath{groupIdKey}, nodeIdPath{nodeIdKey}, portPath{portKey};

    NodeBuild build;
    NodeState &s = build.state;
    s.generation = input.generation;
    s.session = input.session;
    s.unreadMessages = input.session.unreadCount.value_or(0);
    if (input.session.unreadMessage.typeId() == QMetaType::QVariantMap)
        s.announcement = input.session.unreadMessage;

    const qint64 selected = input.session.selectedNodeId();
    bool matched = false;
    int sequence = 0;
    for (const QVariant &groupValue : input.session.nodeGroups) {
        if (groupValue.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap group = groupValue.toMap();
        GroupState g;
        g.group = QVariantMap{
            {groupIdKey, group.value(groupIdKey)},
            {nameKey, group.value(nameKey)},
            {descriptionKey, group.value(descriptionKey)},
        };
        const qint64 groupId = Tools::getIntValue(group, groupIdPath);
        const QVariantList nodes = group.value(nodeListKey).toList();
        g.items.reserve(nodes.size());
        for (const QVariant &nodeValue : nodes) {
            if (nodeValue.typeId() != QMetaType::QVariantMap)
                continue;
            // Shared with the session's copy: nothing here writes to it.
            QVariantMap node = nodeValue.toMap();
            std::optional<int> delay;
            if (input.lastPing)
                delay = input.lastPing(node.value(ipKey).toString(),
                                       static_cast<int>(Tools::getIntValue(node, portPath)));
            const qint64 nodeId = Tools::getIntValue(node, nodeIdPath);
            if (selected > 0 && !matched && nodeId == selected) {
                matched = true;
                build.selection = NodeBuild::Selection::refreshed;
                build.selectedNode = node;
            }
            g.items.push_back(ItemState{.nodeId = nodeId,
                                        .groupId = groupId,
                                        .isCollecting = false,
                                        .sequence = sequence++,
                                        .delay = delay ? QVariant(*delay) : QVariant(),
                                        .item = std::move(node)});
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

NodeBuild initNodeState(const Env &env, int generation) {
    NodeBuildInput input;
    input.generation = generation;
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
