#include "DevServer.h"
#include "ProxyTestWorld.h"
#include "api/Api.h"
#include "api/LinuxClientInfo.h"
#include "common/Tools.h"
#include "host/ChannelThread.h"
#include "host/HostPaths.h"
#include "host/ProxyServiceHandler.h"
#include "host/QtProxyChannel.h"
#include "support/LogCapture.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

template <class T> bool finish(const std::shared_ptr<Outcome<T>> &outcome, int ms = 60'000) {
    return waitUntil([&] { return outcome->done; }, ms);
}
bool finish(const std::shared_ptr<bool> &done, int ms = 60'000) {
    return waitUntil([&] { return *done; }, ms);
}

DevServerOptions quietServer() {
    DevServerOptions options;
    options.logRequests = false;
    return options;
}

// ---- The on-connect report, against the reference service ----------------------------------

class OnConnectReportTest : public ::testing::Test {
protected:
    OnConnectReportTest()
        : server(quietServer())
        , info(w.env.platform,
               LinuxClientInfo::Options{.root = root.path(), .globalInitTime = [] { return 0; }})
        , api(w.env) {
        w.env.clientInfo = &info;
        w.env.api = &api;
        w.env.clock = &clock; // real delays: the report goes out after them
    }
    void SetUp() override {
        ASSERT_TRUE(server.start());
        w.global->setLocal("apiRootUrl", server.baseUrl());
    }

    ProxyWorld w;
    QTemporaryDir root;
    DevServer server;
    LinuxClientInfo info;
    Api api;
    Clock clock;
};

TEST_F(OnConnectReportTest, SentOnlyAfterASuccessfulStartAndSilentEitherWay) {
    const QString reportTag = "[API][POST] /user/node/on-connect";
    const QList<std::tuple<qint64, bool, QString>> cases{
        {101, true, "完成: code=0"},     // a known node: recorded
        {999, true, "完成: code=40051"}, // the service refuses an unknown node: still no toast
        {101, false, QString()},         // a failed start reports nothing
    };
    for (const auto &[nodeId, started, outcome] : cases) {
        SCOPED_TRACE(nodeId);
        w.proxy->setVpnIsOpen(false);
        w.selectNode(nodeId);
        w.channel.reply(started);
        LogCapture logs;
        auto result = track(w.proxy->startProxy());
        ASSERT_TRUE(finish(result));
        EXPECT_EQ(result->value, std::optional<bool>(started));
        if (started) {
            ASSERT_TRUE(waitUntil([&] { return logs.has(reportTag + "] 完成"); }, 30'000));
            EXPECT_TRUE(logs.has(outcome)) << logs.lines.join('\n').toStdString();
        } else {
            // Let any stray request finish before looking.
            waitUntil([] { return false; }, 300);
            EXPECT_FALSE(logs.has(reportTag));
        }
    }
    // Only the failed start toasts (its port notice); the report never does.
    EXPECT_EQ(w.toast.texts.size(), 1);
    EXPECT_TRUE(w.toast.texts.value(0).startsWith("连接失败，已递增socks5端口至"));
}

// ---- Connecting through the host's channel, scripts, v2ray and privoxy ------------------------

// A run of five free loopback ports [p - 1, p + 3]: SOCKS p, HTTP p - 1, PAC p + 1, and the same
// after the port moves by 2.
int freePortBlock() {
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int p = QRandomGenerator::global()->bounded(20000, 29000);
        bool free = true;
        for (int port = p - 1; free && port <= p + 3; ++port) {
            QTcpServer probe;
            free = probe.listen(QHostAddress::LocalHost, quint16(port));
        }
        if (free)
            return p;
    }
    return 0;
}

bool accepts(int port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    waitUntil(
        [&] {
            return socket.state() == QAbstractSocket::ConnectedState ||
                   socket.state() == QAbstractSocket::UnconnectedState;
        },
        10'000);
    return socket.state() == QAbstractSocket::ConnectedState;
}

class HostChannelTest : public ::testing::Test {
protected:
    HostChannelTest() {
        // Everything the scripts and the helper touch stays in the temporary folder.
        qputenv("TARVIX_DATA_DIR", dir.filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", dir.filePath("share").toUtf8());
        qputenv("GSETTINGS_BACKEND", "keyfile");
        paths.serviceDir = QStringLiteral(POMAREL_SERVICE_DIR);
        paths.dataDir = dir.filePath("data");
        paths.preferencesFile = dir.filePath("host-preferences.json");
        const HostPaths handlerPaths = paths;
        thread = std::make_unique<ChannelThread>(
            [handlerPaths] { return std::make_unique<ProxyServiceHandler>(handlerPaths); });
        channel = std::make_unique<QtProxyChannel>(*thread);
        w.env.platform.proxyChannel = channel.get();
        w.env.clock = &clock;
    }
    ~HostChannelTest() override {
        channel.reset();
        thread.reset();
        // Whatever happened above, no core or companion outlives the test.
        QProcess stop;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVIX_DATA_DIR", paths.dataDir);
        stop.setProcessEnvironment(env);
        stop.start(paths.service("stopv2.sh"), {});
        stop.waitForFinished(15'000);
    }

    QTemporaryDir dir;
    HostPaths paths;
    std::unique_ptr<ChannelThread> thread;
    std::unique_ptr<QtProxyChannel> channel;
    ProxyWorld w;
    Clock clock;
};

TEST_F(HostChannelTest, TakenPortMovesThenConnectsAndDisconnects) {
    const int p = freePortBlock();
    ASSERT_NE(p, 0);
    w.loadGlobalData();
    w.selectNode(101);
    w.global->setLocal("socks5ProxyPort", p);
    w.global->setLocal("selectedProxyMode", 4); // manual: the system proxy stays alone

    // Another program holds the SOCKS port: the start fails and the port moves by 2.
    {
        QTcpServer other;
        ASSERT_TRUE(other.listen(QHostAddress::LocalHost, quint16(p)));
        auto failed = track(w.proxy->startProxy());
        ASSERT_TRUE(finish(failed));
        EXPECT_EQ(failed->value, std::optional<bool>(false));
    }
    EXPECT_FALSE(w.proxy->vpnIsOpen());
    EXPECT_EQ(w.global->localData()["socks5ProxyPort"].toInt(), p + 2);
    EXPECT_EQ(w.toast.texts,
              QStringList{"连接失败，已递增socks5端口至" + QString::number(p + 2) + "，请重试"});

    // The retry uses the new port: the real core listens there.
    auto started = track(w.proxy->startProxy());
    ASSERT_TRUE(finish(started));
    EXPECT_EQ(started->value, std::optional<bool>(true));
    EXPECT_TRUE(w.proxy->vpnIsOpen());
    EXPECT_TRUE(accepts(p + 2));
    EXPECT_EQ(w.tray.menu.value(0).label, "Pomarel：已连接");
    auto running = track(w.proxy->checkVpnIsOpen());
    ASSERT_TRUE(finish(running));
    EXPECT_TRUE(running->value);

    auto stopped = track(w.proxy->stopProxy());
    ASSERT_TRUE(finish(stopped));
    EXPECT_FALSE(w.proxy->vpnIsOpen());
    EXPECT_FALSE(accepts(p + 2));
    EXPECT_EQ(w.tray.menu.value(0).label, "Pomarel：已断开");
    auto afterStop = track(w.proxy->checkVpnIsOpen());
    ASSERT_TRUE(finish(afterStop));
    EXPECT_FALSE(afterStop->value);
    EXPECT_EQ(w.scaffold->switching(), (QList<bool>{true, false, true, false, true, false}));
}

} // namespace
