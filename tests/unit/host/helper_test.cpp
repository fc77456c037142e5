/*
 * Tests ProxyConfHelper against fake bash helpers written into temporary service and data folders.
 * Each fake logs its arguments to a calls file, answers "-v" with a chosen version text and
 * otherwise prints chosen output and exits with a chosen status. The tests cover the argument
 * lists built from HostPreferences, the readiness check (version text and sameness with the
 * service folder's copy), reinstalls through a PrivilegedRunner whose attempts are only counted,
 * and how exit statuses become HelperOutcome values and ProxyServiceHandler::notSetReason texts.
 */
#include "host/HostPreferences.h"
#include "host/ProxyConfHelper.h"
#include "host/ProxyServiceHandler.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

/// Counts install attempts; the install "succeeds" by copying a prepared helper, or fails.
class CountingPrivileged : public PrivilegedRunner {
public:
    // Every install attempt is counted and reported as failed, so runs equals the number of
    // reinstalls ProxyConfHelper tried.
    bool runScript(const QString &) override {
        ++runs;
        return false;
    }
    int runs = 0;
};

class HelperTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so both temporary folders exist before paths
    // uses them, and helper is built last from paths, prefs, runner and privileged. Defaults are
    // registered after construction.
    HelperTest()
        : paths{service.path(), data.path(), data.filePath("prefs.json")}
        , prefs(paths.preferencesFile)
        , helper(paths, prefs, runner, privileged) {
        prefs.registerDefaults(HostPreferences::defaults());
    }
    /// A helper that logs every call, prints `version` for "-v" and `output` (then exits with
    /// `status`) for the rest; installed in the data folder and, unless `shipped` says otherwise,
    /// the same file in the service folder.
    void fakeHelper(const QByteArray &version, const QByteArray &output = {}, int status = 0,
                    const QByteArray &shipped = {}) {
        // version and output are placed inside printf's format, so the "\\n" written in the tests
        // becomes a real newline in the fake's output. status becomes the fake's exit code.
        const QByteArray script = "#!/bin/bash\necho \"$@\" >> \"" + data.filePath("calls").toUtf8() +
                                  "\"\n[ \"$1\" = -v ] && { printf '" + version + "'; exit 0; }\nprintf '" +
                                  output + "'\nexit " + QByteArray::number(status) + "\n";
        writeExecutable(data.filePath("proxy_conf_helper"), script);
        // With no separate shipped script, both copies are identical, as after a normal install.
        writeExecutable(service.filePath("proxy_conf_helper"), shipped.isEmpty() ? script : shipped);
    }
    static void writeExecutable(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Returns one entry per logged call, each being the space-joined arguments. A missing log
    // gives an empty list.
    QStringList calls() {
        QFile file(data.filePath("calls"));
        return file.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                   : QStringList();
    }

    QTemporaryDir service;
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
    for (const char *x :
         {"127.0.0.1", "192.168.0.0/16", "10.0.0.0/8", "17.0.0.0/8", "172.16.0.0/12", "100.64.0.0/10",
          "224.0.0.0/4", "FE80::/64", "::1", "FD00::/8", "localhost", "local", "test"})
        expected << "-x" << x;
    EXPECT_EQ(helper.globalArguments(), expected);
    // mid(4) drops "--mode", "global", "--port" and "10793", so switching off passes the same -x
    // exceptions as global mode.
    EXPECT_EQ(helper.offArguments(), (QStringList{"--mode", "off"} + expected.mid(4)));
}

TEST_F(HelperTest, PrivoxyPortAndNetworkServicesFollowThePreferences) {
    // The number 7 in the network service list is not a string and is left out.
    prefs.setValues({{"LocalHTTPOn", true},
                     {"LocalHTTP.ListenPort", 20000},
                     {"ProxyExceptions", "a"},
                     {"Proxy4NetworkServices", QVariantList{"Wi-Fi", 7, "Ethernet"}}});
    EXPECT_EQ(helper.globalArguments(),
              (QStringList{"--mode", "global", "--port", "10793", "--privoxy-port", "20000",
                           "--network-service", "Wi-Fi", "--network-service", "Ethernet", "-x", "a"}));
    // AutoConfigureNetworkServices drops the --network-service options, and FollowGlobal set to
    // false drops --privoxy-port.
    prefs.setValues({{"AutoConfigureNetworkServices", true}, {"LocalHTTP.FollowGlobal", false}});
    EXPECT_EQ(helper.globalArguments(), (QStringList{"--mode", "global", "--port", "10793", "-x", "a"}));
    // An exceptions value that is not a string yields no -x options at all.
    prefs.setValue("ProxyExceptions", 5);
    EXPECT_EQ(helper.offArguments(), (QStringList{"--mode", "off"}));
}

TEST_F(HelperTest, ExceptionsSplitAtCommasIdeographicCommasAndWhiteSpace) {
    EXPECT_EQ(ProxyConfHelper::splitExceptions("a,b、c  d"), (QStringList{"a", "b", "c", "d"}));
    // Runs of separators, including tabs and CR LF, produce no empty entries.
    EXPECT_EQ(ProxyConfHelper::splitExceptions(" a\nb\r\n,,\tc "), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(ProxyConfHelper::splitExceptions("").isEmpty());
}

TEST_F(HelperTest, OnlyVersionOneSevenZeroIsAccepted) {
    EXPECT_FALSE(helper.isReady()) << "no helper file";
    const struct {
        QByteArray output;
        bool ok;
    } cases[] = {{"1.7.0\\n", true},   {"1.7.0", true}, {"\\n1.7.0\\r\\n", true}, {"1.7.1\\n", false},
                 {"v1.7.0\\n", false}, {"", false},     {"1.7.0 \\n", false},     {"\\xff1.7.0", false}};
    for (const auto &c : cases) {
        fakeHelper(c.output);
        EXPECT_EQ(helper.isReady(), c.ok) << c.output.toStdString();
    }
}

TEST_F(HelperTest, AnOutdatedHelperIsReinstalledBeforeEveryCall) {
    fakeHelper("1.7.1\\n");
    // With version 1.7.1, each call first tries a reinstall, giving two attempts. Once the version
    // is right, the next call needs none and reaches the helper with the default exceptions.
    helper.setGlobal();
    helper.setOff();
    EXPECT_EQ(privileged.runs, 2);
    fakeHelper("1.7.0\\n");
    helper.setOff();
    EXPECT_EQ(privileged.runs, 2);
    EXPECT_TRUE(calls().last().startsWith("--mode off -x 127.0.0.1"));
}

TEST_F(HelperTest, TheVersionIsAskedOncePerRunWhileTheHelperStaysTheSame) {
    fakeHelper("1.7.0\\n");
    EXPECT_TRUE(helper.isReady());
    helper.setGlobal();
    helper.setOff();
    EXPECT_TRUE(helper.isReady());
    // The pattern matches only calls whose entire argument line is "-v", so exactly one version
    // query was made across both readiness checks and both calls.
    EXPECT_EQ(calls().filter(QRegularExpression("^-v$")).size(), 1) << calls().join(" | ").toStdString();
    EXPECT_EQ(privileged.runs, 0);

    // Replaced (a reinstall, an upgrade): asked again.
    QThread::msleep(20);
    fakeHelper("1.7.0\\n", "# another build");
    EXPECT_TRUE(helper.isReady());
    EXPECT_EQ(calls().filter(QRegularExpression("^-v$")).size(), 2);
}

TEST_F(HelperTest, AHelperThatIsNotTheShippedCopyIsReinstalled) {
    // Same version text, other bytes: an older release's helper must not stay in place.
    fakeHelper("1.7.0\\n", {}, 0, "#!/bin/bash\necho 1.7.0\n# the new release\n");
    EXPECT_FALSE(helper.isReady());
    helper.setGlobal();
    EXPECT_EQ(privileged.runs, 1);
}

TEST_F(HelperTest, TheHelpersExitStatusIsKeptForTheUser) {
    const struct {
        int status;
        HelperOutcome outcome;
        bool message;
    } cases[] = {{0, HelperOutcome::Done, false},         {1, HelperOutcome::Refused, false},
                 {2, HelperOutcome::BadArguments, false}, {3, HelperOutcome::NoDesktop, true},
                 {4, HelperOutcome::NoSession, true},     {127, HelperOutcome::Failed, false}};
    EXPECT_EQ(helper.lastOutcome(), HelperOutcome::NotRun);
    for (const auto &c : cases) {
        // The fake's message ends in a newline, which the expected lastMessage below does not
        // include. The message is kept only for statuses 3 and 4, and status 127 counts as Failed.
        fakeHelper("1.7.0\\n", "请手动把系统代理设为 SOCKS5 127.0.0.1:10793\\n", c.status);
        helper.setGlobal();
        EXPECT_EQ(helper.lastOutcome(), c.outcome) << c.status;
        EXPECT_EQ(helper.lastMessage(), c.message ? "请手动把系统代理设为 SOCKS5 127.0.0.1:10793" : "")
            << c.status;
        // Every status but success means the system proxy is not ours: the user is told why.
        const QString reason = ProxyServiceHandler::notSetReason(helper.lastOutcome(), helper.lastMessage());
        EXPECT_EQ(reason.isEmpty(), c.status == 0) << c.status;
        if (c.message) {
            EXPECT_EQ(reason, helper.lastMessage()) << "the helper's own words";
        }
    }
    // With no message from the helper, a refusal still gets its own reason text, which mentions
    // the backup.
    EXPECT_TRUE(ProxyServiceHandler::notSetReason(HelperOutcome::Refused, {}).contains("备份"));
}
