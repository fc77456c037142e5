// The host with the real parts: the service scripts, v2ray as the core, privoxy as the companion,
// the helper against a keyfile gsettings backend, and a Trojan node on loopback whose test CA
// the core trusts through SSL_CERT_FILE.
#include "host/ChannelThread.h"
#include "host/PidRecord.h"
#include "host/ProxyServiceHandler.h"
#include "host/QtProxyChannel.h"
#include "host/testing/TrojanNode.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QCoreApplication>
#include <csignal>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

class RealProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        QDir().mkpath(root.filePath("node"));
        QDir().mkpath(root.filePath("config"));
        qputenv("XDG_CONFIG_HOME", root.filePath("config").toUtf8());
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("XDG_CURRENT_DESKTOP");
        node = std::make_unique<TrojanNode>(root.filePath("node"), "pa\"ss\\word 密码", "node.test");
        QString error;
        ASSERT_TRUE(node->start(&error)) << error.toStdString();
        qputenv("SSL_CERT_FILE", node->caFile().toUtf8());
        socksPort = freePortPair();
        ASSERT_NE(socksPort, 0);
        paths = HostPaths{QString(TARVIX_TEST_SERVICE_DIR), root.filePath("data"), root.filePath("data/prefs.json")};
        launchHost();
    }
    void TearDown() override {
        if (handler)
            handler->handle("stopVPN", QVariant());
        node.reset();
        qunsetenv("SSL_CERT_FILE");
    }
    void launchHost() {
        handler = std::make_unique<ProxyServiceHandler>(paths);
        handler->setReporter([this](const QString &event, const QVariantMap &details) {
            events << ChannelEvent{event, details};
        });
        handler->launch();
    }
    qint64 recordedPid(const QString &name) { return data(name + ".pid").section(' ', 0, 0).trimmed().toLongLong(); }
    /// Runs a service script as another host would (its pid as the owner).
    int runScriptAs(qint64 owner, const QString &script, const QStringList &args = {}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVIX_DATA_DIR", paths.dataDir);
        env.insert("TARVIX_SERVICE_DIR", paths.serviceDir);
        env.insert("TARVIX_OWNER_PID", QString::number(owner));
        p.setProcessEnvironment(env);
        p.start(paths.service(script), args);
        p.waitForFinished(60000);
        return p.exitCode();
    }
    QVariant start(int mode, bool lan = false) {
        const QVariantMap args{{"server", "127.0.0.1"},  {"port", node->port()},         {"password", node->password()},
                               {"proxyMode", mode},      {"socks5ProxyPort", socksPort}, {"allowLanConnect", lan},
                               {"sni", node->sni()}};
        return handler->handle("startVPN", args).value;
    }
    QString fetch(const QStringList &proxy) {
        QProcess curl;
        curl.start("curl", QStringList{"-sS", "--max-time", "30", "--noproxy", ""} + proxy +
                               QStringList{QString("http://127.0.0.1:%1/").arg(node->originPort())});
        curl.waitForFinished(60000);
        return QString::fromUtf8(curl.readAllStandardOutput());
    }
    QString viaSocks() { return fetch({"--socks5-hostname", QString("127.0.0.1:%1").arg(socksPort)}); }
    QString viaHttp() { return fetch({"-x", QString("http://127.0.0.1:%1").arg(socksPort - 1)}); }
    bool nodeCarriedOriginTraffic() {
        return node->log().contains(QString("requested connection to 127.0.0.1:%1").arg(node->originPort()));
    }
    QString gsettings(const QString &schema, const QString &key, const QString &set = {}) {
        QProcess p;
        p.start("gsettings", set.isEmpty() ? QStringList{"get", schema, key} : QStringList{"set", schema, key, set});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QString data(const QString &name) {
        QFile file(paths.data(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    bool check() { return handler->handle("checkVpnIsOpen", QVariant()).value.toBool(); }

    QTemporaryDir root;
    std::unique_ptr<TrojanNode> node;
    quint16 socksPort = 0;
    HostPaths paths;
    std::unique_ptr<ProxyServiceHandler> handler;
    QList<ChannelEvent> events;
};

/// A stand-in for another live host: a process that runs until the test ends it.
struct OtherHost {
    QProcess process;
    OtherHost() {
        process.start("sleep", {"600"});
        process.waitForStarted(10000);
    }
    ~OtherHost() { end(); }
    void end() {
        process.kill();
        process.waitForFinished(10000);
    }
    qint64 pid() const { return process.processId(); }
};

} // namespace

TEST_F(RealProxyTest, GlobalModeCarriesBothPortsThroughTheNode) {
    EXPECT_EQ(QFile(paths.dataDir).permissions() & 0x0077, 0) << "the data folder is private";
    EXPECT_EQ(QFile::symLinkTarget(paths.data("tarvixlf")), "/usr/bin/v2ray");
    EXPECT_EQ(QFile::symLinkTarget(paths.data("tarvixhttp")), "/usr/sbin/privoxy");

    ASSERT_EQ(start(3), QVariant(true)) << data("tarvixlf-run.log").toStdString();
    EXPECT_TRUE(check());
    EXPECT_EQ(viaSocks(), "hello-origin");
    EXPECT_EQ(viaHttp(), "hello-origin");
    EXPECT_TRUE(nodeCarriedOriginTraffic()) << node->log().toStdString();
    for (const char *name : {"tarvixlf-run.conf", "privoxy.config"})
        EXPECT_EQ(QFile(paths.data(name)).permissions() & 0x0077, 0) << name;
    // The test node keeps its password and keys to its owner too.
    for (const char *name : {"", "/trojan.json", "/node.key", "/ca.key"})
        EXPECT_EQ(QFile(root.filePath("node") + name).permissions() & 0x0077, 0) << "node" << name;

    EXPECT_EQ(handler->handle("serviceIsReady", QVariant()).value, QVariant(true)) << "the helper was installed";
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'manual'");
    EXPECT_EQ(gsettings("org.gnome.system.proxy.socks", "port"), QString::number(socksPort));

    EXPECT_EQ(handler->handle("stopVPN", QVariant()).value, QVariant(false));
    EXPECT_FALSE(check());
    EXPECT_FALSE(isAccepting(socksPort));
    EXPECT_FALSE(isAccepting(socksPort - 1));
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'none'");
}

TEST_F(RealProxyTest, SmartModeKeepsTheCompanionWhileItsSettingsHold) {
    ASSERT_EQ(start(1), QVariant(true));
    EXPECT_EQ(handler->runner().lastStartArgument(), "1");
    const QString companionPid = data("tarvixhttp.pid");
    // Private destinations go direct in smart mode: the node never sees the origin.
    EXPECT_EQ(viaSocks(), "hello-origin") << data("tarvixlf-run.log").toStdString();
    EXPECT_FALSE(nodeCarriedOriginTraffic());

    // Same mode again without a stop: the companion stays, the system proxy is left alone.
    gsettings("org.gnome.system.proxy", "mode", "'none'");
    ASSERT_EQ(start(1), QVariant(true)) << data("tarvixlf-run.log").toStdString();
    EXPECT_EQ(handler->runner().lastStartArgument(), "0");
    EXPECT_EQ(data("tarvixhttp.pid"), companionPid);
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'none'");
    EXPECT_EQ(viaHttp(), "hello-origin");

    // LAN access changes the marker: the companion restarts on 0.0.0.0, and this machine's own
    // loopback is out of reach through either port from then on (tests/integration/lan has the rest).
    ASSERT_EQ(start(1, true), QVariant(true));
    EXPECT_EQ(handler->runner().lastStartArgument(), "1");
    EXPECT_NE(data("tarvixhttp.pid"), companionPid);
    EXPECT_TRUE(data("privoxy.config").contains(QString("listen-address 0.0.0.0:%1").arg(socksPort - 1)));
    EXPECT_FALSE(viaHttp().contains("hello-origin"));
    EXPECT_FALSE(viaSocks().contains("hello-origin"));
}

TEST_F(RealProxyTest, ManualModeLeavesTheUsersOwnProxyAndHandsOursBack) {
    gsettings("org.gnome.system.proxy", "mode", "'manual'");
    ASSERT_EQ(start(4), QVariant(true));
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'manual'") << "the user's setting, not ours";
    EXPECT_EQ(gsettings("org.gnome.system.proxy.socks", "port"), "0");
    EXPECT_EQ(viaSocks(), "hello-origin");

    ASSERT_EQ(start(3), QVariant(true));
    EXPECT_EQ(gsettings("org.gnome.system.proxy.socks", "port"), QString::number(socksPort));
    ASSERT_EQ(start(4), QVariant(true));
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'manual'");
    EXPECT_EQ(gsettings("org.gnome.system.proxy.socks", "port"), "0") << "ours is handed back";
}

// No desktop setting can take the system proxy (GNOME's store without a session): the proxy runs
// all the same, and the host says so once per start that needed it, with the two addresses.
TEST_F(RealProxyTest, AStartWithoutADesktopToSetRunsAndSaysSo) {
    qputenv("GSETTINGS_BACKEND", "memory");
    launchHost(); // the helper reads its backend when it runs; the host is new for clarity
    ASSERT_EQ(start(3), QVariant(true));
    EXPECT_EQ(viaSocks(), "hello-origin");
    const auto told = [&] {
        QList<QVariantMap> found;
        for (const ChannelEvent &e : events)
            if (e.name == QLatin1String(ProxyServiceHandler::systemProxyNotSetEvent))
                found << e.details;
        return found;
    };
    ASSERT_EQ(told().size(), 1);
    EXPECT_EQ(told().first().value("socksPort").toInt(), socksPort);
    EXPECT_EQ(told().first().value("httpPort").toInt(), socksPort - 1);
    // The manual mode leaves the system proxy alone: nothing to tell.
    ASSERT_EQ(start(4), QVariant(true));
    EXPECT_EQ(told().size(), 1);
    qputenv("GSETTINGS_BACKEND", "keyfile");
}

namespace {

/// A SOCKS port p inside the kernel's ephemeral range with p - 1 and p + 1 free, or 0.
quint16 freePortPairInsideEphemeralRange() {
    for (int attempt = 0; attempt < 200; ++attempt) {
        QTcpServer a; // the kernel's own pick comes from that range
        if (!a.listen(QHostAddress::LocalHost, 0))
            return 0;
        const quint16 p = a.serverPort();
        a.close();
        QTcpServer b;
        QTcpServer c;
        QTcpServer d;
        if (p > 1 && p < 65535 && b.listen(QHostAddress::Any, p) && c.listen(QHostAddress::Any, p - 1) &&
            d.listen(QHostAddress::Any, p + 1))
            return p;
    }
    return 0;
}

} // namespace

// The scripts ask whether a port is taken one way outside the range the kernel picks outgoing
// ports from (a connect) and another inside it (the socket tables): both must see another
// program's listener, on loopback or on every address, and both must see our own start.
TEST_F(RealProxyTest, ATakenPortFailsTheStart) {
    const quint16 belowRange = socksPort;
    const quint16 insideRange = freePortPairInsideEphemeralRange();
    ASSERT_NE(insideRange, 0);
    struct Case {
        const char *name;
        quint16 port;
        QHostAddress squatterAddress;
        int squatterOffset; // 0: the SOCKS port, -1: the HTTP port
    };
    const Case cases[] = {
        {"below the range, SOCKS port on loopback", belowRange, QHostAddress::LocalHost, 0},
        {"below the range, HTTP port on every address", belowRange, QHostAddress::Any, -1},
        {"inside the range, SOCKS port on loopback", insideRange, QHostAddress::LocalHost, 0},
        {"inside the range, HTTP port on every address", insideRange, QHostAddress::Any, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        socksPort = c.port;
        {
            QTcpServer squatter;
            ASSERT_TRUE(squatter.listen(c.squatterAddress, quint16(c.port + c.squatterOffset)));
            EXPECT_EQ(start(3), QVariant(false));
            EXPECT_EQ(handler->runner().runState(), RunState::STOPPED);
            EXPECT_FALSE(check());
            EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'none'");
            squatter.close();
            const quint16 other = c.squatterOffset == 0 ? c.port - 1 : c.port;
            EXPECT_FALSE(isAccepting(other)) << "nothing of ours left behind";
        }
        // Once the port is free, the same start works and says so only when both ports accept.
        ASSERT_EQ(start(3), QVariant(true)) << data("tarvixlf-run.log").toStdString();
        EXPECT_EQ(viaSocks(), "hello-origin");
        EXPECT_EQ(viaHttp(), "hello-origin");
        EXPECT_EQ(handler->handle("stopVPN", QVariant()).value, QVariant(false));
    }
}

TEST_F(RealProxyTest, AnUntrustedNodeCarriesNothing) {
    // Without the test CA the core refuses the node's certificate: verification stays on.
    qunsetenv("SSL_CERT_FILE");
    ASSERT_EQ(start(3), QVariant(true));
    EXPECT_NE(viaSocks(), "hello-origin");
    EXPECT_FALSE(nodeCarriedOriginTraffic());
}

// The core answers a SOCKS connect before it has reached the node, so a start proves the node by
// sending a request through it; a node that carries nothing is refused and nothing stays on.
TEST_F(RealProxyTest, AStartProvesTheNodeCarriesTraffic) {
    struct Case {
        const char *name;
        const char *server;
        int port; // 0: the node's
        const char *password; // null: the node's
        int mode;
        bool carries;
        bool lan = false;
    };
    const Case cases[] = {
        {"good node, global", "127.0.0.1", 0, nullptr, 3, true},
        // Smart mode sends a private target direct: the probe must go through the node all the same.
        {"good node, smart", "127.0.0.1", 0, nullptr, 1, true},
        // With LAN access on, this machine is out of reach through the local ports, but the probe's
        // own port still sends everything to the node, a service on this machine included.
        {"good node, smart, LAN access", "127.0.0.1", 0, nullptr, 1, true, true},
        {"good node, global, LAN access", "127.0.0.1", 0, nullptr, 3, true, true},
        {"wrong password, smart", "127.0.0.1", 0, "not-the-password", 1, false},
        {"wrong password, global", "127.0.0.1", 0, "not-the-password", 3, false},
        {"wrong password, global, LAN access", "127.0.0.1", 0, "not-the-password", 3, false, true},
        {"nothing listens", "127.0.0.1", 1, nullptr, 3, false},
        {"no such host", "node.invalid", 0, nullptr, 3, false},
    };
    const QString target = QString("http://127.0.0.1:%1/").arg(node->originPort());
    for (const Case &c : cases) {
        const QVariantMap args{{"server", c.server},
                               {"port", c.port ? c.port : node->port()},
                               {"password", c.password ? QString(c.password) : node->password()},
                               {"proxyMode", c.mode},
                               {"socks5ProxyPort", socksPort},
                               {"allowLanConnect", c.lan},
                               {"sni", node->sni()},
                               {"probeUrl", target}};
        const ChannelReply reply = handler->handle("startVPN", args);
        if (c.carries) {
            EXPECT_EQ(reply.value, QVariant(true)) << c.name << data("tarvixlf-run.log").toStdString();
            EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'manual'") << c.name;
            // The LAN guard holds for the user's port all the same.
            if (c.lan)
                EXPECT_NE(viaSocks(), "hello-origin") << c.name;
            else
                EXPECT_EQ(viaSocks(), "hello-origin") << c.name;
        } else {
            EXPECT_EQ(reply.kind, ChannelReply::Kind::error) << c.name;
            EXPECT_EQ(reply.errorCode, "nodeUnreachable") << c.name;
            EXPECT_EQ(reply.errorMessage, ProxyServiceHandler::nodeUnreachableText) << c.name;
            // Nothing was connected before this start: the user reads a failed connect, not a disconnect.
            EXPECT_TRUE(reply.errorMessage.startsWith("连接失败，")) << c.name;
            EXPECT_FALSE(reply.errorMessage.contains("断开")) << c.name;
            EXPECT_EQ(handler->runner().runState(), RunState::STOPPED) << c.name;
            EXPECT_FALSE(check()) << c.name;
            EXPECT_FALSE(isAccepting(socksPort)) << c.name;
            EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'none'") << c.name << ": the proxy was never set";
        }
        handler->handle("stopVPN", QVariant());
    }
    // Only an http(s) address is a target.
    for (const QVariant &bad : {QVariant("file:///etc/passwd"), QVariant("127.0.0.1:80"), QVariant(42)}) {
        QVariantMap args{{"server", "127.0.0.1"},  {"port", node->port()},         {"password", node->password()},
                         {"proxyMode", 3},         {"socks5ProxyPort", socksPort}, {"allowLanConnect", false},
                         {"sni", node->sni()},     {"probeUrl", bad}};
        EXPECT_EQ(handler->handle("startVPN", args).kind, ChannelReply::Kind::error) << bad.toString().toStdString();
        EXPECT_FALSE(check());
    }
}

TEST_F(RealProxyTest, ACrashedSessionIsRepairedAtTheNextLaunch) {
    ASSERT_EQ(start(3), QVariant(true));
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'manual'");
    // The host crashes (nothing of it is left to notice), then its pair dies too.
    handler.reset();
    for (const char *name : {"tarvixlf", "tarvixhttp"}) {
        const qint64 pid = recordedPid(name);
        ASSERT_GT(pid, 0);
        ::kill(pid_t(pid), SIGKILL);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !PidRecord{.pid = pid}.runsAs(name); }, 10000));
    }
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'manual'");
    launchHost();
    EXPECT_FALSE(check()) << "checkVpnIsOpen follows the process";
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'none'");
    ASSERT_EQ(start(3), QVariant(true)) << "a new start after the crash";
    EXPECT_EQ(viaSocks(), "hello-origin");
}

TEST_F(RealProxyTest, AKilledCoreOrCompanionHandsTheSystemProxyBackAtOnce) {
    for (const QString name : {"tarvixlf", "tarvixhttp"}) {
        SCOPED_TRACE(name.toStdString());
        events.clear();
        ASSERT_EQ(start(3), QVariant(true)) << data("tarvixlf-run.log").toStdString();
        ASSERT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'manual'");
        const qint64 pid = recordedPid(name);
        ASSERT_GT(pid, 0);
        ::kill(pid_t(pid), SIGKILL);

        // No call from App: the host notices by itself.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !events.isEmpty(); }, 20000));
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events.first().name, ProxyServiceHandler::vpnExitedEvent);
        EXPECT_EQ(events.first().details.value("process").toString(), name);
        EXPECT_EQ(events.first().details.value("pid").toLongLong(), pid);
        EXPECT_EQ(events.first().details.value("systemProxyHandedBack"), true);
        EXPECT_EQ(events.first().details.value("leftoverStopped"), true);
        EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'none'");
        EXPECT_FALSE(isAccepting(socksPort)) << "the core left over is stopped";
        EXPECT_FALSE(isAccepting(socksPort - 1)) << "the companion left over is stopped";
        EXPECT_EQ(handler->runner().runState(), RunState::STOPPED);
        EXPECT_FALSE(check());
        EXPECT_TRUE(handler->runner().started().isEmpty());
    }
    // Connecting again works at once.
    ASSERT_EQ(start(3), QVariant(true));
    EXPECT_EQ(viaHttp(), "hello-origin");
    EXPECT_TRUE(events.size() == 1) << "a restart of the pair is no news";
}

TEST_F(RealProxyTest, StoppingOnPurposeIsNoNews) {
    ASSERT_EQ(start(1), QVariant(true));
    ASSERT_EQ(start(3), QVariant(true)) << "a restart ends the old core";
    EXPECT_EQ(handler->handle("stopVPN", QVariant()).value, QVariant(false));
    QTest::qWait(300);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(RealProxyTest, TheWayOutStopsWhatTheHostStartedWhateverAppBelieves) {
    // The channel as the program runs it; App never asks for a stop (it believes nothing runs).
    auto thread = std::make_unique<ChannelThread>([this] { return std::make_unique<ProxyServiceHandler>(paths); });
    QtProxyChannel channel(*thread);
    const QVariantMap args{{"server", "127.0.0.1"},  {"port", node->port()},         {"password", node->password()},
                           {"proxyMode", 1},         {"socks5ProxyPort", socksPort}, {"allowLanConnect", false},
                           {"sni", node->sni()}};
    ASSERT_EQ(QCoro::waitFor(channel.invokeMethod("startVPN", args)).value, QVariant(true));
    ASSERT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'manual'");
    const qint64 core = recordedPid("tarvixlf");

    thread.reset(); // what every way out of the program ends with
    EXPECT_FALSE(isAccepting(socksPort));
    EXPECT_FALSE(isAccepting(socksPort - 1));
    EXPECT_FALSE(PidRecord{.pid = core}.runsAs("tarvixlf")) << "the core is gone";
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'none'");
}

TEST_F(RealProxyTest, AHostThatStartedNothingLeavesTheSystemProxyAlone) {
    gsettings("org.gnome.system.proxy", "mode", "'auto'");
    handler->shutdown();
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'auto'");
}

TEST_F(RealProxyTest, AnotherLiveHostsCoreIsNeverStopped) {
    ASSERT_EQ(start(3), QVariant(true));
    const qint64 core = recordedPid("tarvixlf");
    const qint64 companion = recordedPid("tarvixhttp");
    OtherHost other;

    // The other host on this data folder can neither stop nor replace our pair.
    EXPECT_EQ(runScriptAs(other.pid(), "stopv2.sh", {""}), 7);
    EXPECT_EQ(runScriptAs(other.pid(), "startv2.sh", {"1"}), 7);
    EXPECT_EQ(recordedPid("tarvixlf"), core);
    EXPECT_EQ(recordedPid("tarvixhttp"), companion);
    EXPECT_EQ(viaHttp(), "hello-origin");
    EXPECT_TRUE(check());

    // Its owner stops it as usual.
    EXPECT_EQ(handler->handle("stopVPN", QVariant()).value, QVariant(false));
    EXPECT_FALSE(isAccepting(socksPort));
}

TEST_F(RealProxyTest, APairAnotherLiveHostStartedIsNotOurs) {
    OtherHost other;
    // The other host starts the pair on this data folder (our run files, its name on the records).
    ASSERT_EQ(start(3), QVariant(true));
    ASSERT_EQ(handler->handle("stopVPN", QVariant()).value, QVariant(false));
    ASSERT_EQ(runScriptAs(other.pid(), "startv2.sh", {"1"}), 0);
    const qint64 core = recordedPid("tarvixlf");

    EXPECT_FALSE(check()) << "their core is not ours";
    EXPECT_EQ(handler->handle("stopVPN", QVariant()).value, QVariant(false));
    EXPECT_EQ(recordedPid("tarvixlf"), core);
    EXPECT_TRUE(isAccepting(socksPort)) << "their core still runs";
    const ChannelReply reply = handler->handle("startVPN", QVariantMap{{"server", "127.0.0.1"},
                                                                       {"port", node->port()},
                                                                       {"password", node->password()},
                                                                       {"proxyMode", 3},
                                                                       {"socks5ProxyPort", socksPort},
                                                                       {"allowLanConnect", false},
                                                                       {"sni", node->sni()}});
    EXPECT_EQ(reply.errorCode, "anotherInstanceRuns");
    EXPECT_TRUE(isAccepting(socksPort));
    handler->shutdown();
    EXPECT_TRUE(isAccepting(socksPort)) << "our way out leaves their core running";

    other.end();
    EXPECT_TRUE(check()) << "a dead host's core is ours to stop";
    EXPECT_EQ(handler->handle("stopVPN", QVariant()).value, QVariant(false));
    EXPECT_FALSE(isAccepting(socksPort));
}

namespace {

constexpr const char *inMountNamespace = "TARVIX_TEST_IN_MOUNT_NAMESPACE";

/// The data folder is a small tmpfs, mounted in a mount namespace of the test's own: each test
/// runs again as a child under unshare(1), where it may mount; the outer run reports its result.
class DataFolderTest : public RealProxyTest {
protected:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet(inMountNamespace)) {
            outer = true;
            return;
        }
        ASSERT_TRUE(root.isValid());
        QDir().mkpath(root.filePath("data"));
        ASSERT_EQ(mount({"-t", "tmpfs", "-o", "size=4m,mode=0700", "tmpfs", root.filePath("data")}), 0);
        RealProxyTest::SetUp();
    }
    void TearDown() override {
        if (outer)
            return;
        mount({"-o", "remount,rw", root.filePath("data")});
        QFile::remove(root.filePath("data/filler"));
        RealProxyTest::TearDown();
        QProcess::execute("umount", {root.filePath("data")});
    }
    /// In the outer run: runs this test in the namespace and reports its result.
    void runInNamespace() {
        const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(inMountNamespace, "1");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList ns = ::geteuid() == 0 ? QStringList{"--mount", "--propagation", "private"}
                                                : QStringList{"--user", "--map-root-user", "--mount"};
        child.start("unshare", ns + QStringList{"--", QCoreApplication::applicationFilePath(),
                                                QString("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
        ASSERT_TRUE(child.waitForFinished(300000));
        const QString output = QString::fromUtf8(child.readAll());
        if (!output.contains("[ RUN      ]"))
            GTEST_SKIP() << "no mount namespace here: " << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    }
    static int mount(const QStringList &args) { return QProcess::execute("mount", args); }
    /// Fills the data folder until nothing more fits.
    void fill() {
        QFile filler(root.filePath("data/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray chunk(4096, 'x');
        while (filler.write(chunk) == chunk.size() && filler.flush()) {
        }
    }
    QVariantMap startArguments(int mode) const {
        return {{"server", "127.0.0.1"}, {"port", node->port()},        {"password", node->password()},
                {"proxyMode", mode},     {"socks5ProxyPort", socksPort}, {"allowLanConnect", false},
                {"sni", node->sni()}};
    }
    void expectRefused() {
        const ChannelReply reply = handler->handle("startVPN", startArguments(3));
        EXPECT_EQ(reply.errorCode, "dataDirNotWritable");
        EXPECT_TRUE(reply.errorMessage.contains(paths.dataDir)) << reply.errorMessage.toStdString();
        EXPECT_EQ(handler->runner().runState(), RunState::STOPPED);
        EXPECT_FALSE(isAccepting(socksPort)) << "nothing started";
        EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'none'") << "the system proxy is not touched";
    }

    bool outer = false;
};

} // namespace

TEST_F(DataFolderTest, AFullDataFolderRefusesTheStartAndSaysSo) {
    if (outer)
        return runInNamespace();
    ASSERT_EQ(start(3), QVariant(true));
    ASSERT_EQ(handler->handle("stopVPN", QVariant()).value, QVariant(false));
    const QString runFile = data("tarvixlf-run.conf");
    fill();
    expectRefused();
    EXPECT_EQ(data("tarvixlf-run.conf"), runFile) << "the last run file is whole";
    QFile::remove(paths.data("filler"));
    EXPECT_EQ(start(3), QVariant(true)) << "room again, the start works: " << data("tarvixhttp.log").toStdString()
                                        << data("tarvixlf-run.log").toStdString();
    EXPECT_EQ(viaHttp(), "hello-origin");
}

TEST_F(DataFolderTest, AReadOnlyDataFolderRefusesTheStartAndSaysSo) {
    if (outer)
        return runInNamespace();
    ASSERT_EQ(start(3), QVariant(true));
    ASSERT_EQ(handler->handle("stopVPN", QVariant()).value, QVariant(false));
    ASSERT_EQ(mount({"-o", "remount,ro", paths.dataDir}), 0);
    expectRefused();
    ASSERT_EQ(mount({"-o", "remount,rw", paths.dataDir}), 0);
    EXPECT_EQ(start(3), QVariant(true));
}
