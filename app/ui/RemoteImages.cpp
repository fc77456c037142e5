/*
 * Turns a picture value named by the service into an Image source, and serves remote pictures
 * without blocking. ImageRule::url sends http(s) addresses to the "remote" provider as
 * percent-encoded ids and sends plain names to shipped PNGs.
 * RemoteImageProvider::requestImageResponse decodes the id, passes the address to
 * RemoteImageCache::fetch on the cache's thread, and decodes the returned bytes on the global
 * thread pool. The cache keeps bytes in memory by address, lets concurrent asks for one address
 * share one download, and answers each waiter when the reply finishes. A shared Guard lets a late
 * decoder reach a response that the engine may already have destroyed.
 */
#include "ui/RemoteImages.h"

#include "ui/Assets.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QRunnable>
#include <QThreadPool>

namespace ImageRule {

namespace {
// The engine strips this prefix and passes the rest to requestImageResponse as its id; "remote"
// matches the name that install registers.
const QString providerPrefix = QStringLiteral("image://remote/");
} // namespace

Choice choose(const QVariant &value) {
    if (value.typeId() != QMetaType::QString)
        return {};
    const QString text = value.toString();
    if (text.isEmpty())
        return {};
    if (text.size() > 9 && text.startsWith(QLatin1String("http")))
        return {.source = Source::remote, .value = text};
    return {.source = Source::builtIn, .value = text};
}

QUrl url(const QVariant &value, const QString &folder) {
    const Choice choice = choose(value);
    switch (choice.source) {
    case Source::none:
        return {};
    case Source::remote: {
        const QUrl address(choice.value, QUrl::StrictMode);
        const QString scheme = address.scheme();
        if (!address.isValid() || address.host().isEmpty() ||
            (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            return {};
        return QUrl(providerPrefix + QString::fromLatin1(QUrl::toPercentEncoding(address.toString(QUrl::FullyEncoded))));
    }
    case Source::builtIn: {
        // The name reaches a resource path: only plain names.
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,40}$"));
        // The name must be 1 to 40 letters, digits, '_' or '-', so a dot or slash can never carry
        // it out of the images folder.
        if (!plain.match(choice.value).hasMatch())
            return {};
        // With an empty folder the picture sits directly under assets/images; folder "flags" and
        // name "jp" give "assets/images/flags/jp.png".
        const QString dir = folder.isEmpty() ? QString() : folder + '/';
        return Assets::url(QStringLiteral("assets/images/") + dir + choice.value + QStringLiteral(".png"));
    }
    }
    return {};
}

} // namespace ImageRule

// The memory cache counts cost in KiB (see finish), so 16 * 1024 holds about 16 MiB of bytes. When
// a folder is given, the network manager owns the disk cache.
RemoteImageCache::RemoteImageCache(const QString &diskCacheDir, QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_memory(16 * 1024) {
    // Pictures never go through the local proxy core or any other proxy.
    m_network->setProxy(QNetworkProxy::NoProxy);
    // Redirects are followed, except those that go from https to http.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!diskCacheDir.isEmpty()) {
        auto *disk = new QNetworkDiskCache(m_network);
        disk->setCacheDirectory(diskCacheDir);
        disk->setMaximumCacheSize(32 * 1024 * 1024);
        m_network->setCache(disk);
    }
}

// The lists are moved out first, so a callback that calls fetch again works on a fresh hash, not
// the one being walked.
RemoteImageCache::~RemoteImageCache() {
    // Whoever still waits hears "nothing" rather than never.
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &list : waiting)
        for (const auto &done : list)
            done({});
}

bool RemoteImageCache::holds(const QUrl &url) const {
    return m_memory.contains(url);
}

// A memory hit answers at once. Otherwise only http(s) goes on. An ask for an address that is
// already downloading joins its waiting list, and only the first ask sends a request and counts in
// m_downloads.
void RemoteImageCache::fetch(const QUrl &url, std::function<void(QByteArray)> done) {
    if (const QByteArray *bytes = m_memory.object(url)) {
        done(*bytes);
        return;
    }
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
        done({});
        return;
    }
    auto waiting = m_waiting.find(url);
    if (waiting != m_waiting.end()) {
        waiting->append(std::move(done));
        return;
    }
    m_waiting.insert(url, {std::move(done)});
    ++m_downloads;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = m_network->get(request);
    // A declared Content-Length above maxBytes aborts before the body arrives. The running count
    // in downloadProgress catches answers that carry no such header. An aborted reply still emits
    // finished, with an error.
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > maxBytes)
            reply->abort();
    });
    // finish finds the waiters by the request's own URL, so a redirected download still reaches
    // them.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void RemoteImageCache::finish(QNetworkReply *reply) {
    // deleteLater only defers the deletion, so the reply stays readable for the rest of this
    // method.
    reply->deleteLater();
    const QUrl url = reply->request().url();
    QByteArray bytes;
    if (reply->error() == QNetworkReply::NoError) {
        bytes = reply->readAll();
        if (bytes.size() > maxBytes)
            bytes.clear();
    }
    // Only non-empty results are cached, so a failure is retried on the next ask. A 300 KiB
    // picture costs 300, and even maxBytes costs only 4096, under the limit of 16384.
    if (!bytes.isEmpty())
        m_memory.insert(url, new QByteArray(bytes), int(std::max<qsizetype>(1, bytes.size() / 1024)));
    // All waiters get the same bytes, which are empty on failure.
    const auto waiting = m_waiting.take(url);
    for (const auto &done : waiting)
        done(bytes);
}

namespace {

// One asked picture. The engine may drop the response at any time from its own thread; the GUI
// thread and the decoder reach it only through this guard.
struct Guard {
    QMutex mutex;
    QQuickImageResponse *response = nullptr;
};

class RemoteImageResponse : public QQuickImageResponse {
public:
    RemoteImageResponse() : m_guard(std::make_shared<Guard>()) { m_guard->response = this; }
    // The pointer is cleared under the lock, so a delivery already in progress finishes first and
    // any later one finds null.
    ~RemoteImageResponse() override {
        QMutexLocker lock(&m_guard->mutex);
        m_guard->response = nullptr;
    }
    QQuickTextureFactory *textureFactory() const override {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override { return m_error; }

    std::shared_ptr<Guard> guard() const { return m_guard; }
    // This may run on any thread after the engine has dropped the response. A null image sets the
    // error string, and finished is emitted while the lock is held.
    static void deliver(const std::shared_ptr<Guard> &guard, const QImage &image) {
        QMutexLocker lock(&guard->mutex);
        auto *self = static_cast<RemoteImageResponse *>(guard->response);
        if (!self)
            return;
        self->m_image = image;
        if (image.isNull())
            self->m_error = QStringLiteral("picture not available");
        emit self->finished();
    }

private:
    std::shared_ptr<Guard> m_guard;
    QImage m_image;
    QString m_error;
};

// Empty bytes, unreadable data and pictures over the allocation limit give a null image. Pictures
// are only scaled down, keeping their aspect: 800x600 asked at 200x200 decodes to 200x150, and
// 100x100 stays as it is.
QImage decode(const QByteArray &bytes, const QSize &requested) {
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // A small file may still claim a huge picture: refuse what would take more than 64 MiB.
    reader.setAllocationLimit(64);
    const QSize size = reader.size();
    if (requested.isValid() && size.isValid() && (size.width() > requested.width() || size.height() > requested.height()))
        reader.setScaledSize(size.scaled(requested, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace

RemoteImageProvider::RemoteImageProvider(RemoteImageCache *cache) : m_cache(cache) {}

// Runs on a loader thread and returns the response at once. The response finishes later, or before
// returning when the cache is already gone.
QQuickImageResponse *RemoteImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize) {
    auto *response = new RemoteImageResponse;
    const std::shared_ptr<Guard> guard = response->guard();
    const QUrl url(QUrl::fromPercentEncoding(id.toLatin1()), QUrl::StrictMode);
    // A QPointer lets the queued call see a cache that was destroyed in between.
    QPointer<RemoteImageCache> cache(m_cache);
    if (!cache) {
        RemoteImageResponse::deliver(guard, {});
        return response;
    }
    // Called on a loader thread: the download starts on the cache's (GUI) thread, the bytes are
    // decoded on the pool, and the response hears the result from there.
    QMetaObject::invokeMethod(
        cache.data(),
        [cache, url, guard, requestedSize] {
            if (!cache) {
                RemoteImageResponse::deliver(guard, {});
                return;
            }
            // The bytes are copied into the pool task, so decoding never occupies the GUI thread.
            cache->fetch(url, [guard, requestedSize](QByteArray bytes) {
                QThreadPool::globalInstance()->start([guard, requestedSize, bytes] {
                    RemoteImageResponse::deliver(guard, decode(bytes, requestedSize));
                });
            });
        },
        Qt::QueuedConnection);
    return response;
}

RemoteImageCache *RemoteImageProvider::install(QQmlEngine &engine, const QString &diskCacheDir) {
    auto *cache = new RemoteImageCache(diskCacheDir, &engine);
    engine.addImageProvider(QStringLiteral("remote"), new RemoteImageProvider(cache));
    return cache;
}
