/*
 * Watches started processes by name through Linux pidfds. watch opens a descriptor for the pid,
 * confirms the program name afterwards, and puts a QSocketNotifier on it whose activation drops
 * the entry and emits exited. release disables and schedules deletion of the notifier and closes
 * the descriptor; clear releases every entry, so processes ended on purpose after clear produce no
 * signal. On other systems every watch is refused.
 */
#include "host/ProcessWatch.h"

#include "host/PidRecord.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcWatch, "tarvix.watch")

ProcessWatch::ProcessWatch(QObject *parent)
    : QObject(parent) {}

ProcessWatch::~ProcessWatch() {
    clear();
}

bool ProcessWatch::watch(const QString &name, qint64 pid) {
    // A name maps to at most one pid: the same pid again is a no-op, while a new pid releases and
    // replaces the old entry.
    if (auto it = m_watched.find(name); it != m_watched.end()) {
        if (it->pid == pid)
            return true;
        release(*it);
        m_watched.erase(it);
    }
#if defined(Q_OS_LINUX) && defined(SYS_pidfd_open)
    const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (fd < 0) {
        qCWarning(lcWatch) << "cannot watch" << name << pid << ":" << strerror(errno);
        return false;
    }
    // The descriptor now pins this very process: its name, checked after opening, proves the pid
    // was not handed to another program in between.
    if (!PidRecord{.pid = pid}.runsAs(name)) {
        ::close(fd);
        return false;
    }
    Watched watched{.pid = pid, .fd = fd, .notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this)};
    connect(watched.notifier, &QSocketNotifier::activated, this, [this, name, pid] {
        auto it = m_watched.find(name);
        // The entry may already be released by clear or replaced by a newer pid under the same
        // name; such a late activation is ignored.
        if (it == m_watched.end() || it->pid != pid)
            return;
        release(*it);
        m_watched.erase(it);
        qCInfo(lcWatch) << name << pid << "ended";
        emit exited(name, pid);
    });
    // Inserted only after the name check passed, so a failed watch leaves no entry and no open
    // descriptor.
    m_watched.insert(name, watched);
    return true;
#else
    qCWarning(lcWatch) << "no process watch on this system for" << name << pid;
    return false;
#endif
}

void ProcessWatch::clear() {
    for (Watched &watched : m_watched)
        release(watched);
    m_watched.clear();
}

void ProcessWatch::release(Watched &watched) {
    // Released from inside its own signal too: unregistered now, deleted once the signal is done.
    if (watched.notifier) {
        watched.notifier->setEnabled(false);
        watched.notifier->deleteLater();
        watched.notifier = nullptr;
    }
#ifdef Q_OS_LINUX
    // The descriptor is closed once: fd is set to -1 afterwards, so a second release does nothing.
    if (watched.fd >= 0)
        ::close(watched.fd);
#endif
    watched.fd = -1;
}
