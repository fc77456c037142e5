#include "host/HostPreferences.h"
#include "host/ProxyConfHelper.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

/// Counts install attempts; the install "succeeds" by copying a prepared helper, or fails.
class CountingPrivileged : public PrivilegedRunner {
public:
    bool runScript(const QString &) override {
        ++runs;
        return false;
    }
    int runs = 0;
};

class HelperTest : public ::testing::Test {
protected:
    HelperTest()
        : paths{QString(TARVIX_TEST_SERVICE_DIR), data.path(), data.filePath("prefs.json")}
        , prefs(paths.preferencesFile)
        , helper(paths, prefs, runner, privileged) {
        prefs.registerDefaults(HostPreferences::defaults());
    }
    void fakeHelper(const QByteArray &output) {
        QFile file(data.filePath("proxy_conf_helper"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#!/bin/bash\n[ \"$1\" = -v ] && printf '" + output + "'\necho \"$@\" >> \"" +
                   data.filePath("calls").toUtf8() + "\"\n");
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QTemporaryDir data;
    HostPaths paths;
    HostPreferences prefs;
    CommandRunner runner;
    CountingPrivileged privileged;
    ProxyConfHelper helper;
};

} // namespace

TEST_F(HelperTest, ArgumentsFromTheRegisteredDefaults) {
    QStringList expected{"--mode", "global", "--port", "10793"};
    for (const char *x : {"127.0.0.1", "192.168.0.0/16", "10.0.0.0/8", "17.0.0.0/8", "172.16.0.0/12", "100.64.0.0/10",
                          "224.0.0.0/4", "FE80::/64", "::1", "FD00::/8", "localhost", "local", "test"})
        expected << "-x" << x;
    EXPECT_EQ(helper.globalArguments(), expected);
    EXPECT_EQ(helper.offArguments(), (QStringList{"--mode", "off"} + expected.mid(4)));
}

TEST_F(HelperTest, PrivoxyPortAndNetworkServicesFollowThePreferences) {
    prefs.setValues({{"LocalHTTPOn", true}, {"LocalHTTP.ListenPort", 20000}, {"ProxyExceptions", "a"},
                     {"Proxy4NetworkServices", QVariantList{"Wi-Fi", 7, "Ethernet"}}});
    EXPECT_EQ(helper.globalArguments(),
              (QStringList{"--mode", "global", "--port", "10793", "--privoxy-port", "20000", "--network-service",
                           "Wi-Fi", "--network-service", "Ethernet", "-x", "a"}));
    prefs.setValues({{"AutoConfigureNetworkServices", true}, {"LocalHTTP.FollowGlobal", false}});
    EXPECT_EQ(helper.globalArguments(), (QStringList{"--mode", "global", "--port", "10793", "-x", "a"}));
    prefs.setValue("ProxyExceptions", 5);
    EXPECT_EQ(helper.offArguments(), (QStringList{"--mode", "off"}));
}

TEST_F(HelperTest, ExceptionsSplitAtCommasIdeographicCommasAndWhiteSpace) {
    EXPECT_EQ(ProxyConfHelper::splitExceptions("a,b、c  d"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(ProxyConfHelper::splitExceptions(" a\nb\r\n,,\tc "), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(ProxyConfHelper::splitExceptions("").isEmpty());
}

TEST_F(HelperTest, OnlyVersionOneSevenZeroIsAccepted) {
    EXPECT_FALSE(helper.isReady()) << "no helper file";
    const struct {
        QByteArray output;
        bool ok;
    } cases[] = {{"1.7.0\\n", true}, {"1.7.0", true}, {"\\n1.7.0\\r\\n", true}, {"1.7.1\\n", false},
                 {"v1.7.0\\n", false}, {"", false}, {"1.7.0 \\n", false}, {"\\xff1.7.0", false}};
    for (const auto &c : cases) {
        fakeHelper(c.output);
        EXPECT_EQ(helper.isReady(), c.ok) << c.output.toStdString();
    }
}

TEST_F(HelperTest, AnOutdatedHelperIsReinstalledBeforeEveryCall) {
    fakeHelper("1.7.1\\n");
    helper.setGlobal();
    helper.setOff();
    EXPECT_EQ(privileged.runs, 2);
    fakeHelper("1.7.0\\n");
    helper.setOff();
    EXPECT_EQ(privileged.runs, 2);
    QFile calls(data.filePath("calls"));
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    EXPECT_TRUE(calls.readAll().contains("--mode off -x 127.0.0.1"));
}

/// The real helper against a keyfile gsettings backend and KDE's file, in a private config home.
class DesktopHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.path());
        env.insert("GSETTINGS_BACKEND", "keyfile");
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        env.remove("XDG_CURRENT_DESKTOP");
    }
    int helper(const QStringList &args, QString *out = nullptr) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QString(TARVIX_TEST_SERVICE_DIR) + "/proxy_conf_helper", args);
        EXPECT_TRUE(p.waitForFinished(60000));
        if (out)
            *out = QString::fromUtf8(p.readAll());
        return p.exitCode();
    }
    QString gsettings(const QString &schema, const QString &key) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start("gsettings", {"get", schema, key});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QString kioslaverc() {
        QFile file(home.filePath("kioslaverc"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir home;
    QProcessEnvironment env;
};

TEST_F(DesktopHelperTest, VersionIsOneSevenZero) {
    QString out;
    EXPECT_EQ(helper({"-v"}, &out), 0);
    EXPECT_EQ(out, "1.7.0\n");
}

TEST_F(DesktopHelperTest, GnomeProxyIsSetReadBackAndCleared) {
    ASSERT_EQ(helper({"--mode", "global", "--port", "10793", "--network-service", "Wi-Fi", "-x", "localhost", "-x",
                      "it's"}),
              0);
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'manual'");
    EXPECT_EQ(gsettings("org.gnome.system.proxy.socks", "host"), "'127.0.0.1'");
    EXPECT_EQ(gsettings("org.gnome.system.proxy.socks", "port"), "10793");
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "ignore-hosts"), "['localhost', \"it's\"]");
    EXPECT_EQ(gsettings("org.gnome.system.proxy.http", "port"), "0");

    // A crashed session's repair clears only a proxy that still points at our port.
    EXPECT_EQ(helper({"--mode", "off", "--if-port", "20000"}), 0);
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'manual'");
    EXPECT_EQ(helper({"--mode", "off", "--if-port", "10793"}), 0);
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'none'");

    EXPECT_EQ(helper({"--mode", "global", "--port", "10793", "--privoxy-port", "10792"}), 0);
    EXPECT_EQ(gsettings("org.gnome.system.proxy.https", "port"), "10792");
    EXPECT_EQ(helper({"--mode", "off"}), 0);
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'none'");
}

TEST_F(DesktopHelperTest, KdeFileIsEditedInPlace) {
    env.insert("PATH", home.path()); // no gsettings, no kwriteconfig5: the file is written directly
    QFile file(home.filePath("kioslaverc"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Other]\nkeep=1\n\n[Proxy Settings]\nProxyType=0\nAuthMode=0\n");
    file.close();

    ASSERT_EQ(helper({"--mode", "global", "--port", "10793", "-x", "localhost", "-x", "10.0.0.0/8"}), 0);
    const QString text = kioslaverc();
    EXPECT_TRUE(text.contains("[Other]\nkeep=1\n"));
    EXPECT_TRUE(text.contains("ProxyType=1\n"));
    EXPECT_TRUE(text.contains("AuthMode=0\n"));
    EXPECT_TRUE(text.contains("socksProxy=socks://127.0.0.1 10793\n"));
    EXPECT_TRUE(text.contains("NoProxyFor=localhost,10.0.0.0/8\n"));
    EXPECT_EQ(helper({"--mode", "off", "--if-port", "10793"}), 0);
    EXPECT_TRUE(kioslaverc().contains("ProxyType=0\n"));
}

TEST_F(DesktopHelperTest, WithoutAKnownDesktopItSaysSo) {
    env.insert("PATH", home.path());
    QString out;
    EXPECT_EQ(helper({"--mode", "global", "--port", "10793"}, &out), 3);
    EXPECT_TRUE(out.contains("127.0.0.1:10793")) << out.toStdString();
    EXPECT_EQ(helper({"--mode", "sideways"}), 2);
    EXPECT_EQ(helper({"--mode", "global", "--port", "0"}), 2);
}
