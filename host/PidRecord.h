#pragma once

#include <QString>
#include <optional>

/// A process our scripts started, as its pid file in the data folder records it: "<pid> <owner
/// pid> <owner start time>", the owner being the host that ran the script. The owner's start
/// time tells a live owner from a later process that got the same pid.
struct PidRecord {
    qint64 pid = 0;
    qint64 ownerPid = 0;  // 0: started by hand, no owner
    QString ownerStart;   // the owner's start time in clock ticks since boot, as /proc shows it

    /// The record in `file`; nullopt when there is none or it holds no pid.
    static std::optional<PidRecord> read(const QString &file);
    /// The process still runs (not a zombie) under the program name `name`.
    bool runsAs(const QString &name) const;
    /// Another host that still lives started it: never ours to stop or report.
    bool ownedByAnotherLiveHost(qint64 self) const;

    /// The start time of a live process, as recorded above; empty when it is gone.
    static QString startTimeOf(qint64 pid);
};
