// The real tarvix program asked to end by the system: it leaves through its own way out (exit
// code 0, its pid files gone) instead of dying with the proxy core left behind.
#include "support/TestWorld.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {

struct HostSession {
    QTemporaryDir data;
    QProcess tarvix;
    QString output;

    bool start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TARVIX_DATA_DIR", data.path());
        env.insert("GSETTINGS_BACKEND", "memory");
        tarvix.setProcessEnvironment(env);
        tarvix.setProcessChannelMode(QProcess::MergedChannels);
        // A closed local port: the service requests fail at once and nothing leaves the machine.
        tarvix.start(QStringLiteral(TARVIX_BIN), {"--api-root", "http://127.0.0.1:9"});
        if (!tarvix.waitForStarted(30000))
            return false;
        // The handlers are in place before the first line the program prints.
        return waitUntil(
            [&] {
                output += QString::fromUtf8(tarvix.readAll());
                return output.contains("TrayMenu inited");
            },
            60000);
    }
};

} // namespace

TEST(Termination, EndRequestsLeaveThroughTheProgramsWayOut) {
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        HostSession run;
        ASSERT_TRUE(run.start()) << "signal " << number << ": " << run.output.toStdString();
        ::kill(static_cast<pid_t>(run.tarvix.processId()), number);
        ASSERT_TRUE(run.tarvix.waitForFinished(60000)) << "signal " << number;
        run.output += QString::fromUtf8(run.tarvix.readAll());
        EXPECT_EQ(run.tarvix.exitStatus(), QProcess::NormalExit) << "signal " << number;
        EXPECT_EQ(run.tarvix.exitCode(), 0) << "signal " << number << ": " << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("termination signal")) << run.output.toStdString();
    }
}
