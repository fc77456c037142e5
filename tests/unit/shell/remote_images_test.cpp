// The picture rule, and the remote picture cache against pictures served over real HTTP on
// loopback: fetched once, shared, refused when too large or missing, and shown by Image without
// anything waiting on the network.

#include "support/TestWorld.h"
#include "ui/RemoteImages.h"

#include <QBuffer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using ImageRule::Source;

namespace {

// Serves /ok.png (8×6 red), /huge (announces 5 MiB), /held.png (answered once released) and 404
// for the rest; counts the requests per path.
class PictureServer : public QObject {
public:
    // Encodes the 8×6 red image to PNG once into png, so every answer and every comparison in the
    // tests uses the same bytes. Listening on port 0 lets the system pick a free loopback port,
    // which url() reads back. Each accepted socket answers on its first readyRead.
    PictureServer() {
        QImage red(8, 6, QImage::Format_RGB32);
        red.fill(Qt::red);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection rather than one, so none is left without its
            // readyRead hook if several are queued when the slot runs.
            while (QTcpSocket *s = server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, s, [this, s] { answer(s); });
        });
    }
    QString url(const QString &path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }
    // Sets released before sending so any later /held.png request is answered at once.
    // std::exchange empties held before the loop, and the QPointer check skips sockets that were
    // already deleted.
    void release() {
        released = true;
        for (QTcpSocket *s : std::exchange(held, {}))
            if (s)
                send(s, "200 OK", png);
    }
    // The path is the second space-separated token of the request line, e.g. "GET /ok.png
    // HTTP/1.1" gives "/ok.png". The hit is counted before the answer is chosen, so held, huge and
    // 404 requests are counted too.
    void answer(QTcpSocket *s) {
        const QByteArray request = s->readAll();
        const QByteArray path = request.split(' ').value(1);
        ++hits[path];
        if (path == "/ok.png")
            send(s, "200 OK", png);
        else if (path == "/held.png" && !released)
            held.append(s);
        else if (path == "/held.png")
            send(s, "200 OK", png);
        else if (path == "/huge") {
            // Announces 5242880 bytes (5 × 1024 × 1024) but sends only 64 KiB and never closes, so
            // a client that waited for the whole body would never finish; the test expects an
            // empty answer for it.
            s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 5242880\r\n\r\n");
            s->write(QByteArray(64 * 1024, 'x'));
        } else
            send(s, "404 Not Found", "no");
    }
    // Headers and body go out in one write with an exact Content-Length and Connection: close,
    // then the socket is closed once the pending data is written. The 404 answer also claims
    // image/png.
    static void send(QTcpSocket *s, const QByteArray &status, const QByteArray &body) {
        s->write("HTTP/1.1 " + status + "\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
        s->disconnectFromHost();
    }
    QTcpServer server;
    QByteArray png;
    QHash<QByteArray, int> hits;
    QList<QPointer<QTcpSocket>> held;
    bool released = false;
};

// Turns the callback-based fetch into a blocking call by spinning the event loop until the
// callback runs. On a 20 s timeout it records a failure and returns the empty array.
QByteArray fetchNow(RemoteImageCache &cache, const QString &url) {
    QByteArray got;
    bool done = false;
    cache.fetch(QUrl(url), [&](QByteArray bytes) {
        got = bytes;
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done; }, 20000)) << url.toStdString();
    return got;
}

} // namespace

TEST(ImageRule, EmptyNamesNothingHttpLongerThanNineLoadsAndTheRestIsBuiltIn) {
    struct Case {
        QVariant value;
        Source source;
    };
    const Case cases[] = {
        {QVariant(), Source::none},
        {QString(), Source::none},
        {42, Source::none},                              // not a text
        {QVariantList{"http://x.y/z"}, Source::none},
        {"wxpay", Source::builtIn},
        {"http", Source::builtIn},
        {"http://a.b", Source::remote},                  // 10 characters
        {"http://a.", Source::builtIn},                  // 9
        {"httpcard_1", Source::remote},                  // the rule only looks at the start
        {"HTTP://EXAMPLE.COM/x.png", Source::builtIn},   // and is case-sensitive
        {"ftp://example.com/x.png", Source::builtIn},
        {"https://example.com/x.png", Source::remote},
    };
    // The expected value is compared only when a source was chosen, since a none choice carries no
    // text to check.
    for (const Case &c : cases) {
        const ImageRule::Choice choice = ImageRule::choose(c.value);
        EXPECT_EQ(choice.source, c.source) << c.value.toString().toStdString();
        if (c.source != Source::none) {
            EXPECT_EQ(choice.value, c.value.toString());
        }
    }
}

// The remote form keeps the whole original address, query included, percent-encoded in the path
// after the leading slash; mid(1) drops that slash before decoding.
TEST(ImageRule, UrlsGoThroughTheCacheOrTheProgramsOwnPictures) {
    const QUrl remote = ImageRule::url(QStringLiteral("http://127.0.0.1:9/static/icons/card.png?a=1&b=2"), "payment");
    EXPECT_EQ(remote.scheme(), "image");
    EXPECT_EQ(remote.host(), "remote");
    EXPECT_EQ(QUrl::fromPercentEncoding(remote.path().mid(1).toLatin1()), "http://127.0.0.1:9/static/icons/card.png?a=1&b=2");
    EXPECT_EQ(ImageRule::url(QStringLiteral("logo"), QString()), QUrl("qrc:/Pomarel/Ui/images/logo.svg"));
    // Shown as nothing: a remote value that is no web address, a name that is not a plain name, a
    // name that does not ship.
    for (const char *value : {"httpcard_1", "http:///nohost", "ftp://example.com/x.png", "../../etc/passwd",
                              "product/../logo", "no_such_picture", ""})
        EXPECT_TRUE(ImageRule::url(QString::fromUtf8(value), "product").isEmpty()) << value;
}

TEST(RemoteImageCache, FetchesOnceSharesOneDownloadAndRefusesWhatItCannotShow) {
    PictureServer server;
    QTemporaryDir disk;
    RemoteImageCache cache(disk.path());

    // Two asks before the answer share the download; a later one comes from memory.
    int answered = 0;
    // Both fetches are issued before any waiting, so the second ask arrives while the first
    // download is still in flight.
    for (int i = 0; i < 2; ++i)
        cache.fetch(QUrl(server.url("/ok.png")), [&](QByteArray bytes) {
            EXPECT_EQ(bytes, server.png);
            ++answered;
        });
    ASSERT_TRUE(waitUntil([&] { return answered == 2; }, 20000));
    EXPECT_TRUE(cache.holds(QUrl(server.url("/ok.png"))));
    EXPECT_EQ(fetchNow(cache, server.url("/ok.png")), server.png);
    // One request at the server and one counted download together show that the two early asks
    // shared a download and the third was answered from memory.
    EXPECT_EQ(server.hits.value("/ok.png"), 1);
    EXPECT_EQ(cache.downloads(), 1);

    // Four ways to fail: a 404, an oversized announcement, a non-HTTP scheme and a closed port on
    // loopback. Each must still call back, with empty bytes, or fetchNow would time out.
    for (const QString &url : {server.url("/missing.png"), server.url("/huge"), QStringLiteral("file:///etc/passwd"),
                               QStringLiteral("http://127.0.0.1:1/closed.png")})
        EXPECT_TRUE(fetchNow(cache, url).isEmpty()) << url.toStdString();
    EXPECT_FALSE(cache.holds(QUrl(server.url("/missing.png"))));
}

TEST(RemoteImageCache, ImageShowsTheCachedPictureAndNothingOnFailureWithoutWaiting) {
    PictureServer server;
    QQmlEngine engine;
    QTemporaryDir disk;
    RemoteImageCache *cache = RemoteImageProvider::install(engine, disk.path());
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "Rectangle { width: 60; height: 20; color: 'white'; property alias ok: ok; property alias bad: bad\n"
                      "  Image { id: ok; x: 0; width: 20; height: 20 }\n"
                      "  Image { id: bad; x: 30; width: 20; height: 20 } }",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto *root = qobject_cast<QQuickItem *>(object.get());
    QQuickWindow window;
    window.resize(60, 20);
    root->setParentItem(window.contentItem());
    window.show();
    auto *ok = root->property("ok").value<QQuickItem *>();
    auto *bad = root->property("bad").value<QQuickItem *>();

    // The answer is held back: the page goes on while the picture is loading.
    ok->setProperty("source", ImageRule::url(server.url("/held.png"), {}));
    bad->setProperty("source", ImageRule::url(server.url("/missing.png"), {}));
    // Waiting until the server is holding the socket proves the request arrived; the Loading
    // status then shows the item goes on without the picture.
    ASSERT_TRUE(waitUntil([&] { return server.held.size() == 1; }, 20000));
    EXPECT_EQ(ok->property("status").toInt(), 2); // Image.Loading
    server.release();
    ASSERT_TRUE(waitUntil([&] { return ok->property("status").toInt() == 1; }, 20000)); // Ready
    ASSERT_TRUE(waitUntil([&] { return bad->property("status").toInt() == 3; }, 20000)); // Error
    // Pixel (10,10) lies inside the ok image (x 0 to 20) and (40,10) inside the bad one (x 30 to
    // 50), over the white rectangle.
    const QImage shot = window.grabWindow();
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(40, 10), QColor(Qt::white)); // no broken-picture mark
    EXPECT_TRUE(cache->holds(QUrl(server.url("/held.png"))));
}
