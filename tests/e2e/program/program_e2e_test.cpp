// The program as it starts: the very composition main() builds (the host's channel thread and
// handler, the main window with its platform services and the channel App receives through it,
// App attached to that window), offscreen, against the reference service in-process and a real
// Trojan node on loopback, with v2ray, privoxy and the helper on a keyfile GSettings store. What
// the host reports on its own must reach what the user reads.
#include "DevServer.h"
#include "common/Env.h"
#include "data/Global.h"
#include "host/HostProgram.h"
#include "host/testing/TrojanNode.h"
#include "main/AppRoot.h"
#include "proxy/ProxyService.h"
#include "routers/Navigator.h"
#include "support/QuickItems.h"
#include "support/TestWorld.h"
#include "ui/OverlayModels.h"
#include "widgets/home/scaffold/HomeScaffoldPage.h"
#include "widgets/node/home/NodeHomePage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

namespace {

constexpr int kWaitMs = 60000;

QString gsettings(const QString &schema, const QString &key) {
    QProcess p;
    p.start("gsettings", {"get", schema, key});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        QDir().mkpath(root.filePath("node"));
        useKeyfileProxySettings(root.filePath("config"));
        qunsetenv("XDG_CURRENT_DESKTOP");
        node = std::make_unique<TrojanNode>(root.filePath("node"));
        QString error;
        ASSERT_TRUE(node->start(&error)) << error.toStdString();
        qputenv("SSL_CERT_FILE", node->caFile().toUtf8());
        DevServerOptions options;
        options.passwordHashIterations = 1000;
        options.threads = 8;
        options.logRequests = false;
        options.nodeHost = "127.0.0.1";
        options.nodePort = node->port();
        options.nodePassword = node->password();
        options.nodeSni = node->sni();
        server = std::make_unique<DevServer>(options);
        ASSERT_TRUE(server->start());
        paths = HostPaths{QString(TARVIX_TEST_SERVICE_DIR), root.filePath("data"),
                          root.filePath("data/host-preferences.json")};
        QDir().mkpath(paths.dataDir); // as main() has the data folder claimed before it builds the program
    }
    void TearDown() override {
        program.reset(); // its way out stops what the host started
        server.reset();
        node.reset();
        qunsetenv("SSL_CERT_FILE");
        qputenv("GSETTINGS_BACKEND", "keyfile");
    }

    /// Starts the program, passes the guide, picks the first demo node in global mode and presses
    /// the round button; true once connected.
    bool startAndConnect() {
        program = std::make_unique<HostProgram>(paths, HostProgram::Options{.apiRootOverride = server->baseUrl()});
        program->show();
        const Env &env = program->root().env();
        if (auto *model = dynamic_cast<ToastModel *>(env.toast))
            QObject::connect(model, &ToastModel::changed, model, [this, model] {
                if (model->isVisible() && (toasts.isEmpty() || toasts.last() != model->text()))
                    toasts << model->text();
            });
        if (!waitUntil([&] { return env.navigator->topPath() == "/home/guide" ||
                                    env.navigator->topPath() == "/home/scaffold"; },
                       kWaitMs))
            return false;
        if (env.navigator->topPath() == "/home/guide")
            env.navigator->pushReplacementNamed("/home/scaffold");
        socksPort = freePortPair();
        env.global->setLocal("socks5ProxyPort", socksPort);
        env.global->setLocal("selectedProxyMode", 3);
        QQuickView &view = program->window().view();
        const auto row = [&](qint64 nodeId) {
            return QuickItems::find(view.contentItem(), [nodeId](QQuickItem *i) {
                const auto *data = i->property("row").value<QObject *>();
                return data && i->isVisible() && i->height() > 0 && data->property("nodeId").toLongLong() == nodeId;
            });
        };
        if (!waitUntil([&] { return row(101) != nullptr; }, kWaitMs))
            return false;
        QuickItems::click(view, row(101), 0.3);
        if (!waitUntil([&] { return env.global->selectedNode().value("node_id").toInt() == 101; }, kWaitMs))
            return false;
        QuickItems::click(view, connectButton());
        return waitUntil([&] { return proxy().vpnIsOpen() && !env.global->isSwitching(); }, kWaitMs);
    }
    QQuickItem *connectButton() {
        return QuickItems::find(program->window().view().contentItem(),
                                [](QQuickItem *i) { return i->objectName() == "connectButton"; });
    }
    ProxyService &proxy() { return *program->root().env().proxy; }
    /// What the node page's status line says.
    QString status() {
        auto *scaffold =
            dynamic_cast<HomeScaffoldPage *>(program->root().env().navigator->pageAt("/home/scaffold"));
        auto *store = scaffold ? qobject_cast<NodeHomeStore *>(scaffold->tab(0).store) : nullptr;
        return store ? store->statusText() : QString();
    }
    qint64 recordedPid(const QString &name) {
        QFile file(paths.data(name + ".pid"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).section(' ', 0, 0).trimmed().toLongLong()
                                              : 0;
    }

    QTemporaryDir root;
    std::unique_ptr<TrojanNode> node;
    std::unique_ptr<DevServer> server;
    HostPaths paths;
    std::unique_ptr<HostProgram> program;
    quint16 socksPort = 0;
    QStringList toasts;
};

} // namespace

// The core killed while connected: the window learns it from the host alone, says so and starts
// the core again once; the companion killed next: the window reads disconnected and says why.
TEST_F(ProgramTest, ACoreOrCompanionThatDiesReachesTheWindow) {
    ASSERT_TRUE(startAndConnect()) << toasts.join(" | ").toStdString();
    EXPECT_EQ(status(), "已连接");
    ASSERT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'manual'");

    const qint64 core = recordedPid("tarvixlf");
    ASSERT_GT(core, 0);
    toasts.clear();
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(core), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return toasts.contains(ProxyService::coreRestartText); }, kWaitMs))
        << "the window never heard of the core's death; toasts: " << toasts.join(" | ").toStdString();
    std::cout << "kill -9 of the core -> the window says so: " << clock.elapsed() << " ms\n";
    ASSERT_TRUE(waitUntil([&] { return proxy().vpnIsOpen() && recordedPid("tarvixlf") > 0 &&
                                       recordedPid("tarvixlf") != core; },
                          kWaitMs))
        << "started again once";
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'manual'");

    const qint64 companion = recordedPid("tarvixhttp");
    ASSERT_GT(companion, 0);
    toasts.clear();
    clock.restart();
    ::kill(pid_t(companion), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return !proxy().vpnIsOpen() && toasts.contains(ProxyService::coreExitedText); },
                          kWaitMs))
        << toasts.join(" | ").toStdString();
    std::cout << "kill -9 of the companion (second death) -> the window reads disconnected: " << clock.elapsed()
              << " ms\n";
    EXPECT_EQ(status(), "未连接");
    EXPECT_EQ(gsettings("org.gnome.system.proxy", "mode"), "'none'") << "the desktop proxy is handed back";
}

// A desktop whose proxy setting cannot be written (a settings store that forgets): connected, and
// the user reads where to set the proxy by hand and why.
TEST_F(ProgramTest, ASystemProxyTheHostCouldNotSetIsSaid) {
    qputenv("GSETTINGS_BACKEND", "memory");
    ASSERT_TRUE(startAndConnect()) << toasts.join(" | ").toStdString();
    ASSERT_TRUE(waitUntil([&] {
        return !toasts.filter("已连接，但无法自动设置系统代理").isEmpty();
    }, kWaitMs)) << toasts.join(" | ").toStdString();
    const QString told = toasts.filter("已连接，但无法自动设置系统代理").first();
    EXPECT_TRUE(told.contains(QString("SOCKS5 127.0.0.1:%1").arg(socksPort))) << told.toStdString();
    EXPECT_TRUE(told.contains("原因：")) << told.toStdString();
    EXPECT_TRUE(proxy().vpnIsOpen());
}
