/*
 * Reads each node's keys once from the group list. Groups and nodes that are not maps are skipped,
 * yet the stored group and node positions count every element, so they address the original lists.
 * The index keeps the list it was built from so indexes() can tell whether that same shared data
 * is being asked about.
 */
#include "session/NodeIndex.h"

#include "common/Tools.h"

NodeKey NodeKey::of(const QVariantMap &record) {
    static const QString addressKey = QStringLiteral("server_ip");
    static const QStringList idPath{QStringLiteral("node_id")}, portPath{QStringLiteral("server_port")};
    NodeKey key;
    key.nodeId = Tools::getIntValue(record, idPath);
    // A missing server_ip gives an empty address.
    key.address = record.value(addressKey).toString();
    key.port = static_cast<int>(Tools::getIntValue(record, portPath));
    return key;
}

std::shared_ptr<const NodeIndex> NodeIndex::of(const QVariantList &groups) {
    static const QString nodeListKey = QStringLiteral("node_list");
    auto index = std::make_shared<NodeIndex>();
    index->m_groups = groups;
    // With groups [map, 5, map] two key lists are made and the second carries group 2, so a
    // position in m_keys differs from g once a group is skipped.
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (groups[g].typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantList nodes = groups[g].toMap().value(nodeListKey).toList();
        QList<NodeKey> keys;
        keys.reserve(nodes.size());
        for (qsizetype n = 0; n < nodes.size(); ++n) {
            if (nodes[n].typeId() != QMetaType::QVariantMap)
                continue;
            NodeKey key = NodeKey::of(nodes[n].toMap());
            key.group = g;
            key.node = n;
            keys.push_back(std::move(key));
        }
        index->m_keys.push_back(std::move(keys));
    }
    return index;
}
