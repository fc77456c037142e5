#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QSocketNotifier;

/// Tells when processes the host started end, without polling: on Linux each watched process is
/// a pidfd, readable once the process has exited, behind a QSocketNotifier on the owning thread's
/// event loop. Processes that are not our children can be watched too (the scripts start them).
class ProcessWatch : public QObject {
    Q_OBJECT
public:
    explicit ProcessWatch(QObject *parent = nullptr);
    ~ProcessWatch() override;

    /// Watches `pid`, which must run under the program name `name`. False when it is not running
    /// (already gone, or another program got the pid) or cannot be watched on this system.
    bool watch(const QString &name, qint64 pid);
    /// Stops watching everything (before the host ends the processes on purpose).
    void clear();
    bool isWatching(const QString &name) const { return m_watched.contains(name); }

signals:
    /// Emitted once per watched process that ended; it is no longer watched then.
    void exited(const QString &name, qint64 pid);

private:
    struct Watched {
        qint64 pid = 0;
        int fd = -1;
        QSocketNotifier *notifier = nullptr;
    };
    void release(Watched &watched);

    QHash<QString, Watched> m_watched;
};
