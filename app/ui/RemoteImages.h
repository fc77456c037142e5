#pragma once

#include <QCache>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QQuickAsyncImageProvider>
#include <QUrl>
#include <QVariant>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QQmlEngine;

/// The one rule for pictures the service names (product backgrounds, payment icons, privilege
/// icons): an empty or missing value shows nothing, a value longer than 9 characters that begins
/// with "http" is loaded from that address, anything else names one of the program's pictures.
namespace ImageRule {

enum class Source { none, remote, builtIn };

struct Choice {
    Source source = Source::none;
    QString value; // the address, or the built-in name
    bool operator==(const Choice &) const = default;
};

/// Which kind of picture `value` names; a value that is not a text shows nothing.
Choice choose(const QVariant &value);

/// What an Image shows for `value`: a remote address goes through the remote image cache
/// ("image://remote/…"); a built-in name is looked up under the pictures' `folder`
/// ("images/<folder>/<name>"); empty when nothing is to be shown, including an address that is not
/// http(s) and a built-in name that is not a plain name or does not ship.
QUrl url(const QVariant &value, const QString &folder);

} // namespace ImageRule

/// The one cache of remote pictures: each address is fetched once (a memory cache of the last
/// pictures' bytes, then an HTTP disk cache under the program's cache folder), on the GUI
/// thread's event loop and decoded on a worker thread, so nothing waits on the network or a
/// decoder. Only http and https; an answer beyond `maxBytes`, a failure or a picture that does not
/// decode gives an empty result, which an Image shows as nothing.
class RemoteImageCache : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxBytes = 4 * 1024 * 1024;
    static constexpr int timeoutMs = 30000;

    explicit RemoteImageCache(const QString &diskCacheDir, QObject *parent = nullptr);
    ~RemoteImageCache() override;

    /// Starts fetching `url` (GUI thread); `done` gets the bytes, empty on failure. Several asks for
    /// one address share one download.
    void fetch(const QUrl &url, std::function<void(QByteArray)> done);
    /// Whether the memory cache holds the address's bytes.
    bool holds(const QUrl &url) const;
    /// Downloads started since construction (a second ask for a cached address starts none).
    int downloads() const { return m_downloads; }

private:
    void finish(QNetworkReply *reply);

    QNetworkAccessManager *m_network;
    QCache<QUrl, QByteArray> m_memory;
    QHash<QUrl, QList<std::function<void(QByteArray)>>> m_waiting;
    int m_downloads = 0;
};

/// "image://remote/<percent-encoded address>" for Image: answers from the cache without blocking
/// the engine's loader threads or the GUI thread.
class RemoteImageProvider : public QQuickAsyncImageProvider {
public:
    explicit RemoteImageProvider(RemoteImageCache *cache);
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    /// Gives `engine` its remote picture cache (a child of the engine, so it lives exactly as long
    /// as the loader threads that ask it), with the HTTP disk cache in `diskCacheDir` (none when
    /// empty), and registers the provider as "remote".
    static RemoteImageCache *install(QQmlEngine &engine, const QString &diskCacheDir);

private:
    QPointer<RemoteImageCache> m_cache;
};
