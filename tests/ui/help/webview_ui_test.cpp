// The in-app web page in the real root view, offscreen, against a page served on loopback by the
// test: nothing of the web engine is in the process before the page first opens; the cover shows,
// then goes once the page has loaded; links to other applications reach the URL opener and leave
// the page where it is; a page that never finishes loading loses its cover after 3 s.

#include "DevServer.h"
#include "api/CloudApi.h"
#include "data/Global.h"
#include "main/AppRoot.h"
#include "routers/Navigator.h"
#include "support/FakeProxyChannel.h"
#include "support/QuickItems.h"
#include "support/Screenshot.h"
#include "support/TestWorld.h"
#include "ui/ThemeManager.h"
#include "widgets/misc/webview/WebviewPage.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <iostream>

namespace {

constexpr int kWaitMs = 60000;

// Tells whether the web engine library is loaded by searching the process's own memory map for
// "WebEngine". If the file cannot be opened the answer is false.
bool engineMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("WebEngine");
}

// Resident memory in KiB from the VmRSS line. For "VmRSS:    123456 kB", mid(6) leaves "    123456
// kB", and trimming and splitting at the space gives 123456. The result is -1 if the file or the
// line is missing. The value is only printed, never asserted.
qint64 rssKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The pages: "/" with three links at fixed places, "/slow" that never ends.
class LocalPages : public QObject {
public:
    // Port 0 lets the system choose a free loopback port, which url() reads back. Each accepted
    // socket is answered on every readyRead, with the socket itself as the connection's context.
    LocalPages() {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, s, [s] { answer(s); });
        });
    }
    QString url(const QString &path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }
    static void answer(QTcpSocket *s) {
        const QByteArray request = s->readAll();
        // The slow page promises 100000 bytes but sends only its opening tags and keeps the
        // connection open. Its load therefore never finishes, which is the case the three-second
        // cover timeout is tested against.
        if (request.startsWith("GET /slow")) {
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n<html><body>");
            return; // the rest never comes
        }
        // Each link is a 300 by 90 block placed absolutely at top 0, 120 and 240. With the body
        // margin at 0, their centres fall at y 45, 165 and 285, the points clickPage aims at with
        // x 150.
        const QByteArray link = "position:absolute;left:0;width:300px;height:90px;display:block;background:#eee";
        const QByteArray body = "<html><body style='margin:0'>"
                                "<a href='tel:10086' style='top:0;" + link + "'>tel</a>"
                                "<a href='wcsbrowserhttps://example.com/pay' style='top:120px;" + link + "'>pay</a>"
                                "<a href='file:///etc/passwd' style='top:240px;" + link + "'>file</a>"
                                "</body></html>";
        // The exact Content-Length, Connection: close and the disconnect give the engine a
        // complete response, so this page's load ends.
        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
        s->disconnectFromHost();
    }
    QTcpServer server;
};

struct WebviewUi : ::testing::Test {
    void SetUp() override {
        DevServerOptions options;
        options.logRequests = false;
        options.passwordHashIterations = 1000;
        // The reference service is started anew for each test, and apiRootOverride points the root
        // at it.
        server = std::make_unique<DevServer>(options);
        ASSERT_TRUE(server->start());
        Platform platform = fakes.env.platform;
        platform.window = nullptr;
        platform.proxyChannel = &channel;
        platform.apiRootOverride = server->baseUrl();
        root = std::make_unique<AppRoot>(platform);
        root->env().cloudApi->mirrorLocations.clear();
        root->attach(&view);
        view.show();
    }
    void TearDown() override { root.reset(); }

    Navigator *nav() const { return root->env().navigator; }
    // Matches by object name alone, so hidden items are found too.
    QQuickItem *named(const QString &name) const {
        return QuickItems::find(view.contentItem(), [&](QQuickItem *i) { return i->objectName() == name; });
    }
    bool settle() {
        QObject *stack = view.rootObject()->findChild<QObject *>("pageStack");
        if (!waitUntil([&] { return stack && !stack->property("busy").toBool(); }, kWaitMs))
            return false;
        // The condition never holds, so this only spends 450 ms after the page stack stops being
        // busy.
        waitUntil([] { return false; }, 450);
        return true;
    }
    bool waitForPath(const QString &path) {
        return waitUntil([&] { return nav()->topPath() == path; }, kWaitMs) && settle();
    }
    void shoot(const QString &name) {
        const QString error =
            Screenshot::save(view, QStringLiteral(POMAREL_SCREENSHOT_DIR "/webview-%1.png").arg(name), kWaitMs);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
    // Looked up as a child of the top page; null while the top page is not a webview page.
    WebviewStore *store() const {
        auto *page = dynamic_cast<MiscWebviewPage *>(nav()->top());
        return page ? page->findChild<WebviewStore *>() : nullptr;
    }
    /// Clicks the web page at (x, y) of its own coordinates.
    void clickPage(double x, double y) {
        // The coordinates are the web view's own, mapped into the scene for the click.
        QQuickItem *web = named("webEngineView");
        ASSERT_NE(web, nullptr);
        QTest::mouseClick(&view, Qt::LeftButton, {}, web->mapToScene(QPointF(x, y)).toPoint());
    }

    std::unique_ptr<DevServer> server;
    TestWorld fakes;
    FakeProxyChannel channel;
    QQuickView view;
    std::unique_ptr<AppRoot> root;
    LocalPages pages;
};

} // namespace

TEST_F(WebviewUi, LoadsLazilyCoversAndHandsOverOtherSchemes) {
    ASSERT_TRUE(waitUntil([&] { return nav()->topPath() == "/home/guide" || nav()->topPath() == "/home/scaffold"; },
                          kWaitMs));
    settle();
    // Before any web page has opened, the engine must not yet be mapped into the process.
    EXPECT_FALSE(engineMapped());
    const qint64 before = rssKb();

    // The target URL and the title are percent-encoded so that colons, slashes and the Chinese
    // title each stay a single query value.
    const QString location = "/misc/webview?url=" + QString::fromLatin1(QUrl::toPercentEncoding(pages.url("/"))) +
                             "&title=" + QString::fromLatin1(QUrl::toPercentEncoding("帮助中心"));
    auto open = nav()->jump(location);
    ASSERT_TRUE(waitUntil([&] { return nav()->topPath() == "/misc/webview"; }, kWaitMs));
    ASSERT_NE(store(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return store() && !store()->showLoading(); }, kWaitMs));
    settle();
    // An extra half second for the page to paint before the screenshot.
    waitUntil([] { return false; }, 500);
    shoot("02-loaded");
    EXPECT_TRUE(engineMapped());
    const qint64 opened = rssKb();

    // Another application's links: to the URL opener, the page stays; a local file: nothing.
    clickPage(150, 45);
    ASSERT_TRUE(waitUntil([&] { return fakes.urlOpener.opened.contains("tel:10086"); }, kWaitMs));
    clickPage(150, 165);
    ASSERT_TRUE(waitUntil([&] { return fakes.urlOpener.opened.contains("https://example.com/pay"); }, kWaitMs));
    clickPage(150, 285);
    waitUntil([] { return false; }, 1000);
    EXPECT_EQ(fakes.urlOpener.opened.size(), 2) << fakes.urlOpener.opened.join(' ').toStdString();
    EXPECT_EQ(named("webEngineView")->property("url").toUrl().toString(), pages.url("/"));

    nav()->back();
    ASSERT_TRUE(waitUntil([&] { return nav()->topPath() != "/misc/webview"; }, kWaitMs));
    settle();
    // Memory is sampled 1.5 s after leaving the page, for the printed comparison only.
    waitUntil([] { return false; }, 1500);
    const qint64 closed = rssKb();
    std::cout << "RSS (KiB) before the web page: " << before << ", open: " << opened << ", closed: " << closed
              << std::endl;

    // A page that never finishes: the cover goes 3 s after its start all the same. No title: the
    // title bar is not there.
    auto slow = nav()->jump("/misc/webview?url=" + QString::fromLatin1(QUrl::toPercentEncoding(pages.url("/slow"))));
    ASSERT_TRUE(waitUntil([&] { return nav()->topPath() == "/misc/webview"; }, kWaitMs));
    ASSERT_NE(store(), nullptr);
    // No title was given in the route, so the store hides the title bar.
    EXPECT_FALSE(store()->showTitleBar());
    EXPECT_TRUE(store()->showLoading());
    settle();
    // The cover may already be gone once settle returns, so it is photographed only while it still
    // shows.
    if (store()->showLoading())
        shoot("01-cover");
    ASSERT_TRUE(waitUntil([&] { return !store()->showLoading(); }, kWaitMs));
    // The cover has dropped while the view still reports loading, which shows the timer removed it
    // rather than a finished load.
    EXPECT_TRUE(named("webEngineView")->property("loading").toBool());
}
