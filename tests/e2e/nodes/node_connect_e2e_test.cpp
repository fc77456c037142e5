// The node screens end to end: the reference service in-process publishes its groups with the demo
// nodes pointing at a real Trojan server on loopback; the host's real channel, handler, v2ray,
// privoxy and helper (keyfile gsettings backend) carry the connection.
#include "DevServer.h"
#include "common/Api.h"
#include "common/Clock.h"
#include "common/CloudApi.h"
#include "common/Global.h"
#include "common/LinuxClientInfo.h"
#include "common/Network.h"
#include "common/ProxyService.h"
#include "common/ScaffoldActions.h"
#include "common/Tools.h"
#include "framework/Page.h"
#include "host/ChannelThread.h"
#include "host/ProxyServiceHandler.h"
#include "host/QtProxyChannel.h"
#include "host/testing/TrojanNode.h"
#include "support/TestWorld.h"
#include "widgets/node/home/NodeAction.h"
#include "widgets/node/home/NodeHomePage.h"
#include "widgets/node/home/group/item/ItemAction.h"
#include "widgets/node/settings/NodeSettingsPage.h"
#include "widgets/node/settings/SettingsAction.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

/// Passes every call to the real channel and keeps the method names and arguments.
class RecordingChannel : public ProxyChannel {
public:
    explicit RecordingChannel(ProxyChannel &inner)
        : m_inner(inner) {}
    QCoro::Task<ChannelReply> invokeMethod(QString method, QVariantMap arguments) override {
        methods << method;
        if (method == QLatin1String("startVPN"))
            starts << arguments;
        co_return co_await m_inner.invokeMethod(method, arguments);
    }
    QStringList methods;
    QList<QVariantMap> starts;

private:
    ProxyChannel &m_inner;
};

/// The part of the home scaffold the node screens lean on: its connect button, the switch of a
/// pressed node, its switching mark, and the redraw it passes on.
class ConnectButton : public PageBase {
public:
    using PageBase::PageBase;
    void dispatch(const Action &a) override {
        ProxyService *proxy = env().proxy;
        if (const bool *on = a.is(ScaffoldAction::switchingProxy) ? a.payload<bool>() : nullptr)
            env().global->setSwitching(*on);
        else if (a.is(ScaffoldAction::switchProxyNode))
            proxy->restartProxy(PageTarget(this));
        else if (a.is(ScaffoldAction::pressSwitchProxyButton))
            proxy->vpnIsOpen() ? (void)proxy->stopProxy(PageTarget(this)) : (void)proxy->startProxy(PageTarget(this));
    }
    void press() { dispatch(Action(ScaffoldAction::pressSwitchProxyButton, env().global->selectedNode())); }

protected:
    void markDead() override {}
};

QString gsettings(const QString &schema, const QString &key) {
    QProcess p;
    p.start("gsettings", {"get", schema, key});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString viaSocks(quint16 socksPort, quint16 originPort) {
    QProcess curl;
    curl.start("curl", {"-sS", "--max-time", "30", "--noproxy", "", "--socks5-hostname",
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

    const HostPaths paths{QString(TARVIX_TEST_SERVICE_DIR), root.filePath("data"), root.filePath("data/prefs.json")};
    ChannelThread host([paths] { return std::make_unique<ProxyServiceHandler>(paths); });
    QtProxyChannel qtChannel(host);
    RecordingChannel channel(qtChannel);

    // The app's side: real clock, real service client, proxy service and latency probe.
    TestWorld world;
    Clock clock;
    Env &env = world.env;
    env.clock = &clock;
    env.platform.proxyChannel = &channel;
    env.platform.apiRootOverride = server.baseUrl();
    LinuxClientInfo info(env.platform, LinuxClientInfo::Options{.root = root.path(), .globalInitTime = [] { return qint64(1); }});
    Global global(env);
    Api api(env);
    CloudApi cloud(env);
    ProxyService proxy(env);
    Network network(world.random, &proxy);
    env.clientInfo = &info;
    env.global = &global;
    env.api = &api;
    env.cloudApi = &cloud;
    env.proxy = &proxy;
    env.network = &network;
    cloud.mirrorLocations.clear();
    api.vpnIsOpen = [&proxy] { return proxy.vpnIsOpen(); };
    proxy.updateMainUiActions = {NodeActionCreator::updateMainUI()};
    const quint16 socksPort = freePortPair();
    global.localData.insert("socks5ProxyPort", socksPort);
    global.localData.insert("selectedProxyMode", 3); // global: even a loopback origin goes through the node

    ConnectButton scaffold(env);
    scaffold.start();
    global.scaffoldContext = &scaffold;

    // The node list shows the service's groups.
    auto home = makeNodeHomePage(env);
    NodeHomeStore store(home.get());
    home->start();
    home->dispatch(NodeActionCreator::reloadNodeData(true));
    ASSERT_TRUE(waitUntil([&] { return !home->state().isReloading && home->state().groups.size() == 3; }, 30000));
    QStringList names;
    for (const GroupState &g : home->state().groups)
        names << g.group.value("name").toString();
    EXPECT_EQ(names, (QStringList{"免费节点", "VIP节点", "高级专线"}));
    EXPECT_EQ(store.body(), "list");

    // Pick the first demo node (disconnected: no channel call) and press the connect button.
    home->dispatch(ItemActionCreator::pressItem(home->state().findItem(101)->item));
    EXPECT_EQ(global.selectedNode().value("node_id").toInt(), 101);
    EXPECT_TRUE(channel.methods.isEmpty());
    scaffold.press();
    ASSERT_TRUE(waitUntil([&] { return proxy.vpnIsOpen() && !global.isSwitching(); }, 60000));
    EXPECT_EQ(store.statusText(), "已连接");
    EXPECT_EQ(viaSocks(socksPort, node.originPort()), "hello-origin");
    EXPECT_TRUE(node.log().contains(QString("requested connection to 127.0.0.1:%1").arg(node.originPort())));
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'manual'");

    // Another node while connected: one stop and one start, onto it.
    channel.methods.clear();
    home->dispatch(ItemActionCreator::pressItem(home->state().findItem(102)->item));
    ASSERT_TRUE(waitUntil([&] { return channel.methods.size() == 2 && proxy.vpnIsOpen() && !global.isSwitching(); }, 60000));
    EXPECT_EQ(channel.methods, (QStringList{"stopVPN", "startVPN"}));
    EXPECT_EQ(global.selectedNode().value("node_id").toInt(), 102);
    EXPECT_EQ(home->state().selectedNodeId, 102);
    EXPECT_EQ(viaSocks(socksPort, node.originPort()), "hello-origin");

    // A mode change from the settings page restarts once.
    channel.methods.clear();
    auto settings = makeNodeSettingsPage(env);
    settings->start();
    settings->dispatch(SettingsActionCreator::setProxyMode(4));
    ASSERT_TRUE(waitUntil([&] { return channel.methods.size() >= 2 && proxy.vpnIsOpen() && !global.isSwitching(); }, 60000));
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(channel.methods, (QStringList{"stopVPN", "startVPN"}));
    EXPECT_EQ(channel.starts.last().value("proxyMode").toInt(), 4);
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'none'"); // manual mode leaves it off
    EXPECT_EQ(viaSocks(socksPort, node.originPort()), "hello-origin");
    settings->dispose();

    // Back to global, then the connect button disconnects: core gone, system proxy cleared.
    settings = makeNodeSettingsPage(env);
    settings->start();
    settings->dispatch(SettingsActionCreator::setProxyMode(3));
    ASSERT_TRUE(waitUntil([&] { return channel.starts.last().value("proxyMode").toInt() == 3 && proxy.vpnIsOpen() && !global.isSwitching(); }, 60000));
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'manual'");
    settings->dispose();
    scaffold.press();
    ASSERT_TRUE(waitUntil([&] { return !proxy.vpnIsOpen() && !global.isSwitching(); }, 60000));
    EXPECT_FALSE(isAccepting(socksPort));
    EXPECT_FALSE(isAccepting(socksPort - 1));
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'none'");
    EXPECT_EQ(store.statusText(), "未连接");

    home->dispose();
    scaffold.dispose();
    qunsetenv("SSL_CERT_FILE");
}
