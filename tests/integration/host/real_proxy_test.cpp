// The host with the real parts: the service scripts, v2ray as the core, privoxy as the companion,
// the helper against a keyfile gsettings backend, and a Trojan node on loopback whose test CA
// the core trusts through SSL_CERT_FILE.
#include "host/ProxyServiceHandler.h"
#include "host/testing/TrojanNode.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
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
        handler->launch();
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
    EXPECT_EQ(viaSocks(), "hello-origin");
    EXPECT_FALSE(nodeCarriedOriginTraffic());

    // Same mode again without a stop: the companion stays, the system proxy is left alone.
    gsettings("org.gnome.system.proxy", "mode", "'none'");
    ASSERT_EQ(start(1), QVariant(true));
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

TEST_F(RealProxyTest, ManualModeLeavesTheSystemProxyOff) {
    gsettings("org.gnome.system.proxy", "mode", "'manual'");
    ASSERT_EQ(start(4), QVariant(true));
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'none'");
    EXPECT_EQ(viaSocks(), "hello-origin");
}

TEST_F(RealProxyTest, ATakenPortFailsTheStart) {
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, socksPort));
    EXPECT_EQ(start(3), QVariant(false));
    EXPECT_EQ(handler->runner().runState(), RunState::STOPPED);
    EXPECT_FALSE(check());
    EXPECT_FALSE(isAccepting(socksPort - 1)) << "no companion left behind";
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'none'");
}

TEST_F(RealProxyTest, AnUntrustedNodeCarriesNothing) {
    // Without the test CA the core refuses the node's certificate: verification stays on.
    qunsetenv("SSL_CERT_FILE");
    ASSERT_EQ(start(3), QVariant(true));
    EXPECT_NE(viaSocks(), "hello-origin");
    EXPECT_FALSE(nodeCarriedOriginTraffic());
}

TEST_F(RealProxyTest, ACrashedSessionIsRepairedAtTheNextLaunch) {
    ASSERT_EQ(start(3), QVariant(true));
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'manual'");
    for (const char *name : {"tarvixlf.pid", "tarvixhttp.pid"}) {
        const qint64 pid = data(name).trimmed().toLongLong();
        ASSERT_GT(pid, 0);
        ::kill(pid_t(pid), SIGKILL);
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return !check(); }, 10000)) << "checkVpnIsOpen follows the process";
    launchHost();
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'none'");
    ASSERT_EQ(start(3), QVariant(true)) << "a new start after the crash";
    EXPECT_EQ(viaSocks(), "hello-origin");
}
