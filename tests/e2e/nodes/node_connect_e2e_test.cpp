// The node screens end to end as a user drives them: the real root view offscreen with the home
// scaffold, its node tab and its connect button, pressed with the mouse. The reference service
// in-process publishes its groups with the demo nodes pointing at a real Trojan server on
// loopback; the host's real channel, handler, v2ray, privoxy and helper (keyfile gsettings
// backend) carry the connection.
#include "DevServer.h"
#include "api/CloudApi.h"
#include "data/Global.h"
#include "proxy/ProxyService.h"
#include "host/ChannelThread.h"
#include "host/ProxyServiceHandler.h"
#include "host/QtProxyChannel.h"
#include "host/testing/TrojanNode.h"
#include "main/AppRoot.h"
#include "routers/Navigator.h"
#include "support/QuickItems.h"
#include "support/TestWorld.h"
#include "widgets/home/scaffold/HomeScaffoldPage.h"
#include "widgets/node/home/NodeHomePage.h"
#include "widgets/node/settings/NodeSettingsPage.h"
#include "widgets/node/settings/SettingsAction.h"

#include <QDir>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 60000;

/// Passes every call to the real channel and keeps the starts and stops (the scaffold's own
/// checks of the host run alongside and are left out).
class RecordingChannel : public ProxyChannel {
public:
    explicit RecordingChannel(ProxyChannel &inner)
        : m_inner(inner) {}
    QCoro::Task<ChannelReply> invokeMethod(QString method, QVariantMap arguments) override {
        if (method == QLatin1String("startVPN") || method == QLatin1String("stopVPN"))
            methods << method;
        if (method == QLatin1String("startVPN"))
            starts << arguments;
        co_return co_await m_inner.invokeMethod(method, arguments);
    }
    void setEventReceiver(EventReceiver receiver) override { m_inner.setEventReceiver(std::move(receiver)); }
    QStringList methods;
    QList<QVariantMap> starts;

private:
    ProxyChannel &m_inner;
};

QString gsettings(const QString &schema, const QString &key) {
    QProcess p;
    p.start("gsettings", {"get", schema, key});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString viaSocks(quint16 socksPort, quint16 originPort) {
    QProcess curl;
    curl.start("curl",
               {"-sS", "--max-time", "30", "--noproxy", "", "--socks5-hostname",
                QString("127.0.0.1:%1").arg(socksPort), QString("http://127.0.0.1:%1/").arg(originPort)});
    curl.waitForFinished(60000);
    return QString::fromUtf8(curl.readAllStandardOutput());
}

} // namespace

TEST(NodeConnectE2E, ListConnectSwitchModeAndDisconnect) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir().mkpath(root.filePath("node"));
    QDir().mkpath(root.filePath("config"));
    qputenv("XDG_CONFIG_HOME", root.filePath("config").toUtf8());
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("XDG_CURRENT_DESKTOP");

    TrojanNode node(root.filePath("node"));
    QString error;
    ASSERT_TRUE(node.start(&error)) << error.toStdString();
    qputenv("SSL_CERT_FILE", node.caFile().toUtf8());

    DevServerOptions options;
    options.passwordHashIterations = 1000;
    options.threads = 8;
    options.logRequests = false;
    options.nodeHost = "127.0.0.1";
    options.nodePort = node.port();
    options.nodePassword = node.password();
    options.nodeSni = node.sni();
    DevServer server(options);
    ASSERT_TRUE(server.start());

    const HostPaths paths{QString(TARVIX_TEST_SERVICE_DIR), root.filePath("data"),
                          root.filePath("data/prefs.json")};
    ChannelThread host([paths] { return std::make_unique<ProxyServiceHandler>(paths); });
    QtProxyChannel qtChannel(host);
    RecordingChannel channel(qtChannel);

    // The whole App in its window; only the desktop's own services (preferences, tray, window,
    // clipboard, ...) are stand-ins.
    TestWorld fakes;
    Platform platform = fakes.env.platform;
    platform.window = nullptr;
    platform.proxyChannel = &channel;
    platform.apiRootOverride = server.baseUrl();
    QQuickView view;
    auto app = std::make_unique<AppRoot>(platform);
    app->env().cloudApi->mirrorLocations.clear(); // the endpoint list only from this server
    app->attach(&view);
    view.show();
    const Env &env = app->env();
    Global &global = *env.global;
    ProxyService &proxy = *env.proxy;

    ASSERT_TRUE(waitUntil(
        [&] {
            return env.navigator->topPath() == "/home/guide" || env.navigator->topPath() == "/home/scaffold";
        },
        kWaitMs));
    if (env.navigator->topPath() == "/home/guide")
        env.navigator->pushReplacementNamed("/home/scaffold");
    auto scaffold = [&] { return dynamic_cast<HomeScaffoldPage *>(env.navigator->pageAt("/home/scaffold")); };
    auto home = [&] {
        return scaffold() ? dynamic_cast<Page<NodeState> *>(scaffold()->tab(0).page.get()) : nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return home() && home()->state().groups.size() == 3; }, kWaitMs));
    auto *store = qobject_cast<NodeHomeStore *>(scaffold()->tab(0).store);
    ASSERT_NE(store, nullptr);
    QStringList names;
    for (const GroupState &g : home()->state().groups)
        names << g.group.value("name").toString();
    EXPECT_EQ(names, (QStringList{"免费节点", "VIP节点", "高级专线"}));
    EXPECT_EQ(store->body(), "list");

    const quint16 socksPort = freePortPair();
    global.setLocal("socks5ProxyPort", socksPort);
    global.setLocal("selectedProxyMode", 3); // global: even a loopback origin goes through the node

    // What the user presses: a node's row (left of its star) and the round connect button.
    const auto row = [&](qint64 nodeId) {
        return QuickItems::find(view.contentItem(), [nodeId](QQuickItem *i) {
            const auto *data = i->property("row").value<QObject *>();
            return data && i->isVisible() && i->height() > 0 &&
                   data->property("nodeId").toLongLong() == nodeId;
        });
    };
    QQuickItem *connectButton = QuickItems::find(
        view.contentItem(), [](QQuickItem *i) { return i->objectName() == "connectButton"; });
    ASSERT_NE(connectButton, nullptr);
    ASSERT_TRUE(waitUntil([&] { return row(101) && row(102); }, kWaitMs));

    // Pick the first demo node (disconnected: no channel call) and connect.
    QuickItems::click(view, row(101), 0.3);
    ASSERT_TRUE(waitUntil([&] { return global.selectedNode().value("node_id").toInt() == 101; }, kWaitMs));
    EXPECT_TRUE(channel.methods.isEmpty());
    QuickItems::click(view, connectButton);
    ASSERT_TRUE(waitUntil([&] { return proxy.vpnIsOpen() && !global.isSwitching(); }, kWaitMs));
    EXPECT_EQ(channel.methods, QStringList{"startVPN"});
    EXPECT_EQ(channel.starts.last().value("server").toString(), "127.0.0.1");
    // The start proved the node by reaching the service through it.
    EXPECT_TRUE(channel.starts.last().value("probeUrl").toString().startsWith(server.baseUrl()));
    EXPECT_TRUE(node.log().contains(QString("requested connection to 127.0.0.1:%1").arg(QUrl(server.baseUrl()).port())));
    EXPECT_EQ(store->statusText(), "已连接");
    EXPECT_EQ(viaSocks(socksPort, node.originPort()), "hello-origin");
    EXPECT_TRUE(node.log().contains(QString("requested connection to 127.0.0.1:%1").arg(node.originPort())));
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'manual'");

    // Another node while connected: one stop and one start, onto it.
    channel.methods.clear();
    QuickItems::click(view, row(102), 0.3);
    ASSERT_TRUE(waitUntil(
        [&] { return channel.methods.size() == 2 && proxy.vpnIsOpen() && !global.isSwitching(); }, kWaitMs));
    EXPECT_EQ(channel.methods, (QStringList{"stopVPN", "startVPN"}));
    EXPECT_EQ(global.selectedNode().value("node_id").toInt(), 102);
    EXPECT_EQ(home()->state().selectedNodeId, 102);
    EXPECT_EQ(global.localData().value("socks5ProxyPort").toInt(), socksPort) << "no failed start on the way";
    EXPECT_EQ(viaSocks(socksPort, node.originPort()), "hello-origin");

    // A mode change from the settings page restarts once.
    channel.methods.clear();
    auto settings = std::make_unique<NodeSettingsPage>(env, RouteParams{});
    settings->start();
    settings->dispatch(SettingsActionCreator::setProxyMode(4));
    ASSERT_TRUE(waitUntil(
        [&] { return channel.methods.size() >= 2 && proxy.vpnIsOpen() && !global.isSwitching(); }, kWaitMs));
    EXPECT_EQ(channel.methods, (QStringList{"stopVPN", "startVPN"}));
    EXPECT_EQ(channel.starts.last().value("proxyMode").toInt(), 4);
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'none'"); // manual mode leaves it off
    EXPECT_EQ(viaSocks(socksPort, node.originPort()), "hello-origin");
    settings->dispose();

    // Back to global, then the connect button disconnects: core gone, system proxy cleared.
    settings = std::make_unique<NodeSettingsPage>(env, RouteParams{});
    settings->start();
    settings->dispatch(SettingsActionCreator::setProxyMode(3));
    ASSERT_TRUE(waitUntil(
        [&] {
            return channel.starts.last().value("proxyMode").toInt() == 3 && proxy.vpnIsOpen() &&
                   !global.isSwitching();
        },
        kWaitMs));
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'manual'");
    settings->dispose();
    QuickItems::click(view, connectButton);
    ASSERT_TRUE(waitUntil([&] { return !proxy.vpnIsOpen() && !global.isSwitching(); }, kWaitMs));
    EXPECT_FALSE(isAccepting(socksPort));
    EXPECT_FALSE(isAccepting(socksPort - 1));
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'none'");
    EXPECT_EQ(store->statusText(), "未连接");

    settings.reset(); // pages go before the services they were built with
    app.reset();
    qunsetenv("SSL_CERT_FILE");
}
