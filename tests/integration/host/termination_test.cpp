// The real tarvix program asked to end by the system: it leaves through its own way out (exit
// code 0, its pid files gone) instead of dying with the proxy core left behind.
#include "host/testing/TrojanNode.h"
#include "support/TestWorld.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {

struct HostSession {
    QTemporaryDir data;
    QProcess tarvix;
    QString output;

    // By default a closed local port: the service requests fail at once and nothing leaves the
    // machine.
    bool start(const QString &apiRoot = QStringLiteral("http://127.0.0.1:9")) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TARVIX_DATA_DIR", data.path());
        env.insert("GSETTINGS_BACKEND", "memory");
        tarvix.setProcessEnvironment(env);
        tarvix.setProcessChannelMode(QProcess::MergedChannels);
        tarvix.start(QStringLiteral(TARVIX_BIN), {"--api-root", apiRoot});
        if (!tarvix.waitForStarted(30000))
            return false;
        // The handlers are in place before the first line the program prints.
        return waitFor("TrayMenu inited");
    }
    bool waitFor(const QString &line) {
        return waitUntil(
            [&] {
                output += QString::fromUtf8(tarvix.readAll());
                return output.contains(line);
            },
            60000);
    }
    bool end(int number) {
        ::kill(static_cast<pid_t>(tarvix.processId()), number);
        const bool ended = tarvix.waitForFinished(60000);
        output += QString::fromUtf8(tarvix.readAll());
        return ended;
    }
};

} // namespace

TEST(Termination, EndRequestsLeaveThroughTheProgramsWayOut) {
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        HostSession run;
        ASSERT_TRUE(run.start()) << "signal " << number << ": " << run.output.toStdString();
        ASSERT_TRUE(run.end(number)) << "signal " << number;
        EXPECT_EQ(run.tarvix.exitStatus(), QProcess::NormalExit) << "signal " << number;
        EXPECT_EQ(run.tarvix.exitCode(), 0) << "signal " << number << ": " << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("termination signal")) << run.output.toStdString();
    }
}

// The program is asked to end while a start proves its node by reaching a service that takes the
// connection and never answers (the probe waits up to 8 s for it): the way out does not wait for
// that answer, and nothing of the start stays behind.
TEST(Termination, TheWayOutDoesNotWaitForAStartsProbeOfASilentService) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir().mkpath(root.filePath("node")));
    TrojanNode node(root.filePath("node"));
    QString error;
    ASSERT_TRUE(node.start(&error)) << error.toStdString();
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { held << silent.nextPendingConnection(); });

    HostSession run;
    // A stored node and the manual mode (the desktop proxy is left alone); connecting at start is on.
    const QVariantMap selected{{"node_id", 1},
                               {"name", "n"},
                               {"server_ip", "127.0.0.1"},
                               {"server_port", node.port()},
                               {"password", node.password()},
                               {"ssl_sni", node.sni()},
                               {"connect_status", "NORMAL"}};
    // The last global data the program kept, with the node in its list.
    const QVariantMap body{
        {"code", 0},
        {"message", ""},
        {"data", QVariantMap{{"node_group_list",
                              QVariantList{QVariantMap{{"group_id", 1}, {"name", "g"}, {"node_list", QVariantList{selected}}}}}}}};
    const QVariantMap local{{"selectedNode", selected},
                            {"selectedProxyMode", 4},
                            {"socks5ProxyPort", freePortPair()},
                            {QStringLiteral("showGuidePageV") + POMAREL_VERSION, false}};
    QFile preferences(run.data.filePath("preferences.json"));
    ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
    const auto text = [](const QVariantMap &map) {
        return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson());
    };
    preferences.write(QJsonDocument(QJsonObject{{"localData", text(local)}, {"globalBody", text(body)}}).toJson());
    preferences.close();
    qputenv("SSL_CERT_FILE", node.caFile().toUtf8());
    const bool started = run.start(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
    qunsetenv("SSL_CERT_FILE");
    ASSERT_TRUE(started) << run.output.toStdString();
    ASSERT_TRUE(run.waitFor("Start leaf succeeded")) << run.output.toStdString();

    ASSERT_TRUE(run.end(SIGTERM));
    EXPECT_EQ(run.tarvix.exitCode(), 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("probe through the node failed: \"the program is ending\""))
        << "the probe gave up for the way out, not for its own time: " << run.output.toStdString();
    EXPECT_FALSE(QFile::exists(run.data.filePath("tarvixlf.pid"))) << "the core is stopped";
    EXPECT_FALSE(QFile::exists(run.data.filePath("tarvixhttp.pid")));
}
