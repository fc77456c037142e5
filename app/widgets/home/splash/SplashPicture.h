#pragma once

#include <QFuture>
#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>
#include <QString>

class QQmlEngine;

/// The splash picture, decoded on a worker thread while the engine loads the views, so the first
/// frame (which shows it) does not wait for a whole decode on the GUI thread.
/// "image://splash/<name>" answers with the splash picture of that name (SplashStore::imageName):
/// the one decode started by `preload` when the names match (handed out once, then dropped), else a
/// decode on the spot; any other name gets no picture.
class SplashPictureProvider : public QQuickImageProvider {
public:
    SplashPictureProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    /// Starts decoding picture `name` ("logo_page") at `devicePixelRatio` (the @2x file above 1).
    void preload(const QString &name, qreal devicePixelRatio);
    /// Gives `engine` a provider and returns it (owned by the engine).
    static SplashPictureProvider *install(QQmlEngine &engine);
    /// The resource a splash picture is read from; empty for any other name.
    static QString resourcePath(const QString &name, qreal devicePixelRatio);

private:
    QMutex m_mutex;
    QString m_preloadedName;
    QFuture<QImage> m_preloaded;
};
