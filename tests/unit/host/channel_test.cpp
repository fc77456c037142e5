#include "host/ChannelThread.h"
#include "host/MethodCodec.h"
#include "host/ProxyServiceHandler.h"
#include "host/QtProxyChannel.h"

#include <QCoreApplication>
#include <QMutex>
#include <QTemporaryDir>
#include <QSize>
#include <QTest>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

/// Records where and in which order calls arrive; "echo" answers its arguments.
class RecordingHandler : public MethodHandler {
public:
    struct Log {
        QMutex mutex;
        QStringList calls;
        QThread *thread = nullptr;
        bool launched = false;
    };
    explicit RecordingHandler(Log &log)
        : m_log(log) {}
    void launch() override {
        QMutexLocker lock(&m_log.mutex);
        m_log.launched = true;
    }
    ChannelReply handle(const QString &method, const QVariant &arguments) override {
        QMutexLocker lock(&m_log.mutex);
        m_log.thread = QThread::currentThread();
        m_log.calls << method + (m_log.launched ? "" : " before launch");
        if (method == "slow")
            QThread::msleep(50);
        if (method == "echo" || method == "slow")
            return ChannelReply::ofValue(arguments);
        if (method == "tell") {
            report("told", arguments.toMap());
            return ChannelReply::ofValue(true);
        }
        return ChannelReply::notImplemented();
    }
    void shutdown() override {
        QMutexLocker lock(&m_log.mutex);
        m_log.calls << "shutdown";
    }

private:
    Log &m_log;
};

} // namespace

TEST(ProxyChannel, CallsAreAnsweredOnTheChannelThreadInArrivalOrder) {
    RecordingHandler::Log log;
    ChannelThread thread([&log] { return std::make_unique<RecordingHandler>(log); });
    QtProxyChannel channel(thread);

    // The slow call goes first; the quick one sent after it must wait its turn.
    auto slow = channel.invokeMethod("slow", {{"n", 1}});
    auto quick = channel.invokeMethod("echo", {{"n", 2}, {"text", "节点"}});
    const ChannelReply quickReply = QCoro::waitFor(quick);
    const ChannelReply slowReply = QCoro::waitFor(slow);

    EXPECT_EQ(slowReply.value.toMap().value("n").toInt(), 1);
    EXPECT_EQ(quickReply.value.toMap().value("text").toString(), "节点");
    QMutexLocker lock(&log.mutex);
    EXPECT_EQ(log.calls, (QStringList{"slow", "echo"}));
    EXPECT_NE(log.thread, QCoreApplication::instance()->thread());
}

TEST(ProxyChannel, UnknownMethodsAndMalformedCallsGetTheirReplies) {
    RecordingHandler::Log log;
    ChannelThread thread([&log] { return std::make_unique<RecordingHandler>(log); });
    QtProxyChannel channel(thread);

    EXPECT_EQ(QCoro::waitFor(channel.invokeMethod("nope", {})).kind, ChannelReply::Kind::notImplemented);
    const ChannelReply bad = QCoro::waitFor(channel.invokeMethod("echo", {{"size", QVariant::fromValue(QSize())}}));
    EXPECT_EQ(bad.errorCode, "unencodable-call");

    // Raw garbage sent straight to the thread is an error reply, and the thread keeps serving.
    QByteArray raw;
    QObject::connect(&thread, &ChannelThread::replied, &thread, [&raw](quint64, const QByteArray &r) { raw = r; });
    thread.send(999, QByteArray("\x07\xff\xff\xff\xff\x7f", 6));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !raw.isEmpty(); }, 10000));
    EXPECT_EQ(MethodCodec::decodeReply(raw).errorCode, "malformed-call");
    EXPECT_EQ(QCoro::waitFor(channel.invokeMethod("echo", {{"ok", true}})).value.toMap().value("ok"), true);
}

TEST(ProxyChannel, HostEventsReachAppOnItsThreadAndTheHandlerShutsDownLast) {
    RecordingHandler::Log log;
    auto thread = std::make_unique<ChannelThread>([&log] { return std::make_unique<RecordingHandler>(log); });
    QtProxyChannel channel(*thread);
    QList<ChannelEvent> events;
    QThread *receivedOn = nullptr;
    channel.setEventReceiver([&](const ChannelEvent &event) {
        events << event;
        receivedOn = QThread::currentThread();
    });

    EXPECT_EQ(QCoro::waitFor(channel.invokeMethod("tell", {{"process", "tarvixlf"}, {"pid", 42}})).value, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.isEmpty(); }, 10000));
    EXPECT_EQ(events.first().name, "told");
    EXPECT_EQ(events.first().details.value("process"), "tarvixlf");
    EXPECT_EQ(events.first().details.value("pid").toLongLong(), 42);
    EXPECT_EQ(receivedOn, QCoreApplication::instance()->thread());

    // Without a receiver an event goes nowhere, and nothing breaks.
    channel.setEventReceiver({});
    EXPECT_EQ(QCoro::waitFor(channel.invokeMethod("tell", {})).value, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(events.size(), 1);

    auto last = channel.invokeMethod("slow", {});
    thread.reset();
    QMutexLocker lock(&log.mutex);
    EXPECT_EQ(log.calls.mid(log.calls.size() - 2), (QStringList{"slow", "shutdown"}))
        << "queued calls are answered before the handler shuts down";
}

namespace {

/// The real handler over a service folder whose scripts do nothing but succeed or fail.
class HandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.isValid() && data.isValid());
        for (const char *name : {"leaf_1.conf.tpl", "leaf_3.conf.tpl", "leaf_4.conf.tpl", "privoxy.config.tpl"})
            ASSERT_TRUE(QFile::copy(QString(TARVIX_TEST_SERVICE_DIR) + '/' + name, service.filePath(name)));
        script("init.sh", "exit 0");
        script("startv2.sh", "echo \"$1\" >> \"$TARVIX_DATA_DIR/start-arguments\"\nexit ${FAKE_START_STATUS:-0}");
        script("stopv2.sh", "exit 0");
        // No helper can be installed: the system proxy calls fail quietly, as with a declined install.
        script("install_helper.sh", "exit 1");
        paths = HostPaths{service.path(), data.path(), data.filePath("host-preferences.json")};
        handler = std::make_unique<ProxyServiceHandler>(paths);
        handler->launch();
    }
    void script(const QString &name, const QByteArray &body) {
        QFile file(service.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/bash\n" + body + "\n");
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    static QVariantMap startArgs(int socksPort = 10793, bool lan = false) {
        return {{"server", "127.0.0.1"}, {"port", 443},         {"password", "secret"},
                {"proxyMode", 4},        {"socks5ProxyPort", socksPort}, {"allowLanConnect", lan},
                {"sni", "node.test"}};
    }
    QString readData(const QString &name) {
        QFile file(data.filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir service;
    QTemporaryDir data;
    HostPaths paths;
    std::unique_ptr<ProxyServiceHandler> handler;
};

} // namespace

TEST_F(HandlerTest, MethodNamesMatchExactly) {
    for (const char *name : {"startvpn", "StartVPN", "stopvpn", "checkVPNIsOpen", "serviceisready", "switchProxy", ""})
        EXPECT_EQ(handler->handle(name, QVariant()).kind, ChannelReply::Kind::notImplemented) << name;
    EXPECT_EQ(handler->handle("checkVpnIsOpen", QVariant()).value, QVariant(false));
    EXPECT_EQ(handler->handle("serviceIsReady", QVariant()).value, QVariant(false));
}

TEST_F(HandlerTest, StartWithBadArgumentsIsAnErrorAndStartsNothing) {
    const auto without = [](const QString &key) {
        QVariantMap m = startArgs();
        m.remove(key);
        return m;
    };
    const auto with = [](const QString &key, const QVariant &v) {
        QVariantMap m = startArgs();
        m.insert(key, v);
        return m;
    };
    const QList<QVariant> cases{
        QVariant(),
        QVariantList{"127.0.0.1", 443},
        without("server"),
        without("sni"),
        without("allowLanConnect"),
        with("sni", QVariant()),
        with("port", "443"),
        with("port", 443.0),
        with("allowLanConnect", 1),
        with("proxyMode", "1"),
        with("password", 12345),
        with("port", 0),
        with("port", 65536),
        with("socks5ProxyPort", 1),
        with("socks5ProxyPort", 65535),
    };
    for (const QVariant &args : cases) {
        const ChannelReply reply = handler->handle("startVPN", args);
        EXPECT_EQ(reply.kind, ChannelReply::Kind::error) << QDebug::toString(args).toStdString();
        EXPECT_EQ(reply.errorCode, "bad-arguments");
    }
    EXPECT_FALSE(QFile::exists(data.filePath("start-arguments")));
    EXPECT_FALSE(QFile::exists(data.filePath("tarvixlf-run.conf")));
}

TEST_F(HandlerTest, StartStoresThePortsAndListenAddresses) {
    EXPECT_EQ(handler->handle("startVPN", startArgs(10793, false)).value, QVariant(true));
    HostPreferences &prefs = handler->preferences();
    EXPECT_EQ(prefs.intValue("LocalSocks5.ListenPort"), 10793);
    EXPECT_EQ(prefs.intValue("LocalHTTP.ListenPort"), 10792);
    EXPECT_EQ(prefs.intValue("PacServer.ListenPort"), 10794);
    EXPECT_EQ(prefs.stringValue("LocalSocks5.ListenAddress"), "127.0.0.1");
    EXPECT_EQ(prefs.stringValue("LocalHTTP.ListenAddress"), "127.0.0.1");
    EXPECT_EQ(readData("privoxyLastMainInfo"), "127.0.0.110793:v1");

    // LAN access: both addresses change before rendering, so the files carry 0.0.0.0.
    EXPECT_EQ(handler->handle("startVPN", startArgs(10793, true)).value, QVariant(true));
    EXPECT_EQ(prefs.stringValue("LocalSocks5.ListenAddress"), "0.0.0.0");
    EXPECT_EQ(prefs.stringValue("LocalHTTP.ListenAddress"), "0.0.0.0");
    EXPECT_TRUE(readData("tarvixlf-run.conf").contains("\"listen\": \"0.0.0.0\""));
    EXPECT_TRUE(readData("privoxy.config").contains("listen-address 0.0.0.0:10792"));
    EXPECT_EQ(readData("privoxyLastMainInfo"), "0.0.0.010793:v1");
    for (const char *name : {"tarvixlf-run.conf", "privoxy.config", "privoxyLastMainInfo", "host-preferences.json"})
        EXPECT_EQ(QFile(data.filePath(name)).permissions() & 0x0077, 0) << name << " is readable by others";
}

TEST_F(HandlerTest, TheRunFileIsWrittenAgainOnlyWhenItsContentOrModeIsWrong) {
    const QString runFile = data.filePath("tarvixlf-run.conf");
    const auto inode = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(runFile).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    ASSERT_EQ(handler->handle("startVPN", startArgs()).value, QVariant(true));
    const QString rendered = readData("tarvixlf-run.conf");
    ino_t last = inode();
    ASSERT_EQ(handler->handle("startVPN", startArgs()).value, QVariant(true));
    EXPECT_EQ(inode(), last) << "the same start again leaves the file alone";

    const struct {
        const char *what;
        std::function<void()> spoil;
    } cases[] = {
        {"readable by others", [&] { QFile(runFile).setPermissions(QFileDevice::Permissions(0x6644)); }},
        {"edited", [&] {
             QFile file(runFile);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write(" ");
         }},
        {"cut short", [&] { QFile(runFile).resize(10); }},
    };
    for (const auto &c : cases) {
        c.spoil();
        ASSERT_EQ(handler->handle("startVPN", startArgs()).value, QVariant(true)) << c.what;
        EXPECT_NE(inode(), last) << c.what;
        EXPECT_EQ(readData("tarvixlf-run.conf"), rendered) << c.what;
        EXPECT_EQ(QFile(runFile).permissions() & 0x0077, 0) << c.what;
        last = inode();
    }
}

TEST_F(HandlerTest, FailedScriptsReplyWithTheUnchangedState) {
    qputenv("FAKE_START_STATUS", "5");
    EXPECT_EQ(handler->handle("startVPN", startArgs()).value, QVariant(false));
    EXPECT_EQ(handler->runner().runState(), RunState::STOPPED);
    qunsetenv("FAKE_START_STATUS");

    EXPECT_EQ(handler->handle("startVPN", startArgs()).value, QVariant(true));
    script("stopv2.sh", "exit 1");
    EXPECT_EQ(handler->handle("stopVPN", QVariant()).value, QVariant(true)) << "a failed stop leaves STARTED";
    script("stopv2.sh", "exit 0");
    EXPECT_EQ(handler->handle("stopVPN", QVariant()).value, QVariant(false));
    EXPECT_EQ(handler->handle("stopVPN", QVariant()).value, QVariant(false)) << "stopping when nothing runs";
}

TEST_F(HandlerTest, AStartWithoutItsTemplateDoesNotRunTheOldConfiguration) {
    EXPECT_EQ(handler->handle("startVPN", startArgs()).value, QVariant(true));
    EXPECT_EQ(handler->handle("stopVPN", QVariant()).value, QVariant(false));
    const QString before = readData("tarvixlf-run.conf");
    QVariantMap args = startArgs();
    args["proxyMode"] = 2; // no template for this mode
    EXPECT_EQ(handler->handle("startVPN", args).value, QVariant(false));
    EXPECT_EQ(readData("start-arguments").split('\n', Qt::SkipEmptyParts).size(), 1) << "no second start script";
    EXPECT_EQ(readData("tarvixlf-run.conf"), before);
}

TEST_F(HandlerTest, StartFailuresThatAreNotThePortsFaultAreErrors) {
    // The start script's exit status: the data folder cannot be written (6), another live host
    // on this data folder runs the proxy (7); anything else is a plain failed start.
    const struct {
        const char *status;
        ChannelReply::Kind kind;
        QString code;
    } cases[] = {
        {"3", ChannelReply::Kind::value, {}},
        {"6", ChannelReply::Kind::error, "dataDirNotWritable"},
        {"7", ChannelReply::Kind::error, "anotherInstanceRuns"},
    };
    for (const auto &c : cases) {
        qputenv("FAKE_START_STATUS", c.status);
        const ChannelReply reply = handler->handle("startVPN", startArgs());
        EXPECT_EQ(reply.kind, c.kind) << c.status;
        EXPECT_EQ(reply.errorCode, c.code) << c.status;
        if (reply.kind == ChannelReply::Kind::error)
            EXPECT_TRUE(reply.errorMessage.contains(data.path())) << reply.errorMessage.toStdString();
        else
            EXPECT_EQ(reply.value, QVariant(false));
        EXPECT_EQ(handler->runner().runState(), RunState::STOPPED) << c.status;
    }
    qunsetenv("FAKE_START_STATUS");
}

TEST(HandlerData, AnUnwritableDataFolderFailsTheStart) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A path below a regular file cannot be written, whoever runs the test.
    const HostPaths paths{QString(TARVIX_TEST_SERVICE_DIR), dir.filePath("not-a-folder/data"),
                          dir.filePath("prefs.json")};
    ProxyServiceHandler handler(paths);
    const QVariantMap args{{"server", "127.0.0.1"}, {"port", 443},          {"password", "x"}, {"proxyMode", 3},
                           {"socks5ProxyPort", 10793}, {"allowLanConnect", false}, {"sni", "node.test"}};
    const ChannelReply reply = handler.handle("startVPN", args);
    EXPECT_EQ(reply.errorCode, "dataDirNotWritable");
    EXPECT_EQ(reply.errorMessage, "无法写入数据目录：" + paths.dataDir);
    EXPECT_EQ(handler.runner().runState(), RunState::STOPPED);
}
