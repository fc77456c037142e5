#pragma once

#include "NodeState.h"

#include <QVariantList>
#include <functional>
#include <optional>

struct Env;

/// What one build of the node page reads: the published groups, the selection, the latency cache.
struct NodeBuildInput {
    QVariantList nodeGroupList;
    qint64 selectedNodeId = 0;
    /// The cached latency of an address and port, nullopt when never measured.
    std::function<std::optional<int>(const QString &, int)> lastPing;
    QVariant announcement;
    qint64 unreadMessages = 0;
    bool isSwitching = false;
    int generation = 0;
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

/// Builds from the services and applies the selection to the local data: a selection that is still
/// published takes its fresh record, one that is gone is dropped. Returns the build; when it
/// dropped the selection, the caller saves the local data (`droppedName` names the old selection).
NodeBuild initNodeState(const Env &env, int generation, QString *droppedName = nullptr);
