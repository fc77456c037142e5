// The host's record of the processes it started (pid files with their owner) and the watch
// that tells when one of them ends, on real child processes.
#include "host/PidRecord.h"
#include "host/ProcessWatch.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// Every call writes the same file and truncates it first, so one record path serves all cases in
// turn.
QString writeRecord(const QTemporaryDir &dir, const QByteArray &text) {
    const QString path = dir.filePath("tarvixlf.pid");
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
    return path;
}

/// A child that runs until killed, under the program name "sleep".
struct Sleeper {
    // Runs sleep for 600 seconds, so the child stays alive for the whole test unless killed; start
    // waits at most 10 seconds.
    QProcess process;
    Sleeper() {
        process.start("sleep", {"600"});
        process.waitForStarted(10000);
    }
    // Kills and reaps the child, so no process outlives the test, even when an assertion returns
    // early.
    ~Sleeper() {
        process.kill();
        process.waitForFinished(10000);
    }
    qint64 pid() const { return process.processId(); }
};

} // namespace

// Each text is read back as a record. A pid must be a positive number, a missing or non-numeric
// owner reads as 0, and blank space around fields is ignored. For example, "1234 x y" keeps pid
// 1234 with owner 0.
TEST(PidRecord, ReadsWhatTheScriptsWrite) {
    QTemporaryDir dir;
    const struct {
        QByteArray text;
        std::optional<qint64> pid;
        qint64 owner;
        QString start;
    } cases[] = {
        {"1234 5678 999\n", 1234, 5678, "999"},
        {"1234\n", 1234, 0, ""}, // started by hand: no owner
        {"1234", 1234, 0, ""},
        {"  1234   77  5 \n", 1234, 77, "5"},
        {"", std::nullopt, 0, ""},
        {"abc 1 2\n", std::nullopt, 0, ""},
        {"-5 1 2\n", std::nullopt, 0, ""},
        {"0\n", std::nullopt, 0, ""},
        {"1234 x y\n", 1234, 0, "y"},
    };
    for (const auto &c : cases) {
        const std::optional<PidRecord> record = PidRecord::read(writeRecord(dir, c.text));
        ASSERT_EQ(record.has_value(), c.pid.has_value()) << c.text.toStdString();
        if (!record)
            continue;
        EXPECT_EQ(record->pid, *c.pid);
        EXPECT_EQ(record->ownerPid, c.owner) << c.text.toStdString();
    }
    // A file that does not exist gives no record.
    EXPECT_FALSE(PidRecord::read(dir.filePath("missing.pid")).has_value());
}

// A record counts as foreign only when its owner is a live process other than this one and the
// owner's start time matches the one recorded. A mismatched start time marks a later process that
// reused the pid.
TEST(PidRecord, AnotherHostOwnsOnlyWhileItLives) {
    Sleeper other;
    const qint64 self = QCoreApplication::applicationPid();
    const QString otherStart = PidRecord::startTimeOf(other.pid());
    ASSERT_FALSE(otherStart.isEmpty());

    const struct {
        const char *what;
        PidRecord record;
        bool foreign;
    } cases[] = {
        {"no owner", {.pid = 1, .ownerPid = 0}, false},
        {"ours", {.pid = 1, .ownerPid = self, .ownerStart = PidRecord::startTimeOf(self)}, false},
        {"a live other host", {.pid = 1, .ownerPid = other.pid(), .ownerStart = otherStart}, true},
        {"a later process that got the owner's pid", {.pid = 1, .ownerPid = other.pid(), .ownerStart = "1"}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.record.ownedByAnotherLiveHost(self), c.foreign) << c.what;

    // The record is made while the other host runs and checked after that host has been killed and
    // reaped.
    const PidRecord gone{.pid = 1, .ownerPid = other.pid(), .ownerStart = otherStart};
    other.process.kill();
    other.process.waitForFinished(10000);
    EXPECT_FALSE(gone.ownedByAnotherLiveHost(self)) << "a dead host owns nothing";
}

TEST(ProcessWatch, TellsOnceWhenAWatchedProcessEnds) {
    Sleeper a;
    Sleeper b;
    ProcessWatch watch;
    QSignalSpy exited(&watch, &ProcessWatch::exited);
    const qint64 pid = a.pid(); // QProcess forgets it once the child is reaped
    ASSERT_TRUE(watch.watch("sleep", pid));
    // The pid belongs to a sleep process, so asking to watch it under another program name is
    // refused.
    EXPECT_FALSE(watch.watch("tarvixlf", b.pid())) << "a pid that runs another program is not watched";

    ::kill(pid_t(pid), SIGKILL);
    // The exited signal carries the program name and the pid that ended.
    ASSERT_TRUE(exited.wait(10000));
    EXPECT_EQ(exited.first().at(0).toString(), "sleep");
    EXPECT_EQ(exited.first().at(1).toLongLong(), pid);
    EXPECT_FALSE(watch.isWatching("sleep"));
    EXPECT_FALSE(exited.wait(200)) << "told once";
    EXPECT_FALSE(watch.watch("sleep", pid)) << "a process that ended cannot be watched";
}

// clear drops every watch, so a process killed afterwards raises no exited signal within the wait.
TEST(ProcessWatch, ClearedWatchesStaySilent) {
    Sleeper a;
    ProcessWatch watch;
    QSignalSpy exited(&watch, &ProcessWatch::exited);
    ASSERT_TRUE(watch.watch("sleep", a.pid()));
    watch.clear();
    ::kill(pid_t(a.pid()), SIGKILL);
    a.process.waitForFinished(10000);
    EXPECT_FALSE(exited.wait(300));
}
