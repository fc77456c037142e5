#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

/// One published node's keys, read from its record, and the record's place in the group list.
struct NodeKey {
    qint64 nodeId = 0;   // node_id
    QString address;     // server_ip
    int port = 0;        // server_port
    qsizetype group = 0; // index in the group list
    qsizetype node = 0;  // index in that group's node_list

    /// The keys of one node record (its place left at 0).
    static NodeKey of(const QVariantMap &record);
};

/// The keys of every published node, read once, in the order the node page lists them: the groups
/// that are maps, and in each the nodes that are maps. Made where the body is read (off the UI
/// thread), so that walks over thousands of nodes on the UI thread read no record for them: a
/// record is a map of its own, and reading it misses the caches.
class NodeIndex {
public:
    static std::shared_ptr<const NodeIndex> of(const QVariantList &groups);

    /// Made from this very list (shared with it, not an equal copy): only then do its keys hold.
    bool indexes(const QVariantList &groups) const { return m_groups.isSharedWith(groups); }
    /// One list of keys per group that is a map.
    const QList<QList<NodeKey>> &groups() const { return m_keys; }

private:
    QVariantList m_groups;
    QList<QList<NodeKey>> m_keys;
};
