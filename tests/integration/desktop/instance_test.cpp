// One program per data folder, with real tarvix processes: a second launch for the same folder
// hands over and ends with 0, another folder runs side by side, and a killed program's lock
// never blocks the next start.
#include "support/TestWorld.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace {

/// One tarvix, offscreen, for a data folder; the service address is a closed local port, so
/// nothing leaves the machine.
class Tarvix {
public:
    explicit Tarvix(const QString &dataDir) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TARVIX_DATA_DIR", dataDir);
        env.insert("GSETTINGS_BACKEND", "memory");
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(TARVIX_BIN), {"--api-root", "http://127.0.0.1:9"});
    }
    ~Tarvix() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(15000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    /// Waits until the output shows `text`.
    bool waitFor(const QString &text, int timeoutMs = 60000) {
        return waitUntil([&] { return output().contains(text); }, timeoutMs);
    }
    bool waitForRunning() { return waitFor(QStringLiteral("TrayMenu inited")); }
    QString output() {
        m_output += QString::fromUtf8(m_process.readAll());
        return m_output;
    }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QString m_output;
};

/// Whether only the file's owner may read or write it (mode 0600).
bool ownerOnly(const QString &path) {
    const QFileDevice::Permissions mode = QFileInfo(path).permissions();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return QFileInfo::exists(path) && !(mode & others);
}

} // namespace

TEST(OneInstance, ASecondLaunchHandsOverAndEndsAnotherFolderRunsSideBySide) {
    QTemporaryDir data;
    Tarvix first(data.filePath("a"));
    ASSERT_TRUE(first.waitForRunning()) << first.output().toStdString();

    Tarvix second(data.filePath("a"));
    ASSERT_TRUE(second.process().waitForFinished(30000)) << second.output().toStdString();
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0) << second.output().toStdString();
    EXPECT_TRUE(second.output().contains("already runs")) << second.output().toStdString();
    EXPECT_FALSE(second.output().contains("TrayMenu inited")) << "the second launch built no window";
    EXPECT_TRUE(first.waitFor("a second launch: showing the window")) << first.output().toStdString();

    Tarvix other(data.filePath("b"));
    ASSERT_TRUE(other.waitForRunning()) << other.output().toStdString();
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

TEST(OneInstance, AKilledProgramsLockNeverBlocksTheNextStart) {
    QTemporaryDir data;
    const QString dir = data.filePath("client");
    {
        Tarvix killed(dir);
        ASSERT_TRUE(killed.waitForRunning()) << killed.output().toStdString();
        EXPECT_TRUE(ownerOnly(dir + "/tarvix.lock")) << "the lock names pid, host and program";
        ::kill(static_cast<pid_t>(killed.process().processId()), SIGKILL);
        ASSERT_TRUE(killed.process().waitForFinished(15000));
    }
    ASSERT_TRUE(QFileInfo::exists(dir + "/tarvix.lock")) << "the killed program left its lock";
    Tarvix next(dir);
    ASSERT_TRUE(next.waitForRunning()) << next.output().toStdString();
    EXPECT_TRUE(ownerOnly(dir + "/tarvix.lock")) << "a lock taken over is the owner's alone too";
}

// A data folder the program cannot make is said in a window that stays until the user closes it
// (here: an end request), and the program ends with 1 having built nothing else. A regular file
// in the way stops root as well as a user.
TEST(OneInstance, AFolderItCannotMakeIsToldInAWindow) {
    QTemporaryDir data;
    QFile blocker(data.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString dir = data.filePath("file/client");
    Tarvix tarvix(dir);
    ASSERT_TRUE(tarvix.waitFor(QStringLiteral("start failure shown: 无法创建数据目录"))) << tarvix.output().toStdString();
    EXPECT_TRUE(tarvix.output().contains("无法创建数据目录：" + dir)) << "the message names the folder";
    EXPECT_EQ(tarvix.process().state(), QProcess::Running) << "the window waits for the user";
    tarvix.process().terminate();
    ASSERT_TRUE(tarvix.process().waitForFinished(15000));
    EXPECT_EQ(tarvix.process().exitCode(), 1);
    EXPECT_FALSE(tarvix.output().contains("TrayMenu inited")) << "nothing else was built";
}
