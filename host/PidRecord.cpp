/*
 * Reads the pid files the scripts write and checks each recorded process against the live system.
 * read parses the three words of a file into a record. runsAs and startTimeOf consult /proc on
 * Linux; elsewhere they only ask whether signal 0 reaches the pid. ownedByAnotherLiveHost compares
 * a fresh startTimeOf of the owner with the recorded owner start, to tell a still-running owner
 * from a later process that reused its pid.
 */
#include "host/PidRecord.h"

#include <QFile>
#include <QtGlobal>

#ifndef Q_OS_LINUX
#include <csignal>
#endif

namespace {

#ifdef Q_OS_LINUX
/// The fields of /proc/<pid>/stat after the program name (which may hold spaces and parentheses).
QList<QByteArray> statFields(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = file.readAll();
    // The name in parentheses may itself contain ") ", so the last such marker is taken; e.g. "42
    // (a) b) S 1" leaves the fields "S", "1".
    const qsizetype end = stat.lastIndexOf(") ");
    if (end < 0)
        return {};
    return stat.mid(end + 2).trimmed().split(' ');
}

bool isZombie(const QList<QByteArray> &fields) {
    // An empty list (no /proc entry or nothing parsable) counts like a zombie, so a vanished
    // process reads as dead.
    return fields.isEmpty() || fields.first() == "Z" || fields.first() == "X";
}
#endif

} // namespace

std::optional<PidRecord> PidRecord::read(const QString &file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most 256 bytes are read; simplified folds runs of white space and the trailing newline,
    // so "123  456 789\n" gives three words.
    const QList<QByteArray> words = in.read(256).simplified().split(' ');
    PidRecord record;
    bool ok = false;
    record.pid = words.value(0).toLongLong(&ok);
    if (!ok || record.pid <= 0)
        return std::nullopt;
    record.ownerPid = words.value(1).toLongLong(&ok);
    // A missing or unreadable owner becomes 0, which ownedByAnotherLiveHost reads as no owner.
    if (!ok || record.ownerPid < 0)
        record.ownerPid = 0;
    record.ownerStart = QString::fromLatin1(words.value(2));
    return record;
}

#ifdef Q_OS_LINUX

bool PidRecord::runsAs(const QString &name) const {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly) || QString::fromUtf8(comm.readAll()).trimmed() != name)
        return false;
    return !isZombie(statFields(pid));
}

QString PidRecord::startTimeOf(qint64 pid) {
    const QList<QByteArray> fields = statFields(pid);
    // Field 22 of stat is the start time; the list starts at field 3 (the state).
    if (isZombie(fields) || fields.size() < 20)
        return {};
    return QString::fromLatin1(fields.at(19));
}

#else

bool PidRecord::runsAs(const QString &) const {
    // Here the name is not checked: signal 0 only tests that some process with this pid exists and
    // may be signalled.
    return ::kill(pid_t(pid), 0) == 0;
}

QString PidRecord::startTimeOf(qint64 pid) {
    return ::kill(pid_t(pid), 0) == 0 ? QStringLiteral("live") : QString();
}

#endif

bool PidRecord::ownedByAnotherLiveHost(qint64 self) const {
    if (ownerPid == 0 || ownerPid == self)
        return false;
    const QString start = startTimeOf(ownerPid);
    // A gone owner gives an empty start; a different start means the pid now belongs to a later
    // process.
    return !start.isEmpty() && start == ownerStart;
}
