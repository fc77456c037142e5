#pragma once

#include "NodeState.h"
#include "session/NodeIndex.h"

#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

struct Env;

/// What one build of the node page reads: the session (published groups, selection, unread
/// messages) and the latency cache.
struct NodeBuildInput {
    SessionData session;
    /// The cached latency of an address and port, nullopt when never measured.
    std::function<std::optional<int>(const QString &, int)> lastPing;
    int generation = 0;
    /// The page's current state, when there is one: built from the very same groups, its rows are
    /// taken over instead of read from the records again.
    const NodeState *previous = nullptr;
    /// The keys of the published nodes, when read with the groups (checked with `indexes()`): a
    /// build from new records then takes the ids, addresses and ports from it.
    std::shared_ptr<const NodeIndex> index;
};

/// A built state and what it means for the stored selection.
struct NodeBuild {
    enum class Selection { none, refreshed, dropped };
    NodeState state;
    Selection selection = Selection::none;
    QVariantMap selectedNode; // the published record of the selection when refreshed
};

/// Builds the page state from the published groups. Pure: the caller applies the selection.
/// Entries that are not maps (bad data from the service) are skipped.
NodeBuild buildNodeState(const NodeBuildInput &input);

/// Builds from the session and the latency cache, taking over the rows of `previous` when it was
/// built from the same groups.
NodeBuild initNodeState(const Env &env, int generation, const NodeState *previous = nullptr);
/// Applies a build's verdict on the selection to the session: a selection that is still published
/// takes its fresh record, one that is gone is dropped. Returns the dropped node's name (the caller
/// saves the local data then), else nothing.
std::optional<QString> applySelection(const Env &env, const NodeBuild &build);
