/*
 * Serves the splash pictures to QML by name, taking a decode started early on a worker thread when
 * its name matches, else decoding when asked. preload and requestImage share the pending name and
 * future under one mutex; a preloaded result is handed out once and then cleared, so a second
 * request decodes again.
 */
#include "SplashPicture.h"

#include "SplashPage.h"
#include "ui/Assets.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QtConcurrent/QtConcurrentRun>

namespace {

QImage decode(const QString &path, qreal devicePixelRatio) {
    QImage image(path);
    if (!image.isNull())
        image.setDevicePixelRatio(devicePixelRatio > 1 ? 2 : 1);
    return image;
}

} // namespace

SplashPictureProvider::SplashPictureProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QString SplashPictureProvider::resourcePath(const QString &name, qreal devicePixelRatio) {
    if (name != SplashStore::imageName(false) && name != SplashStore::imageName(true))
        return {};
    const QString suffix = devicePixelRatio > 1 ? QStringLiteral("@2x.png") : QStringLiteral(".png");
    return Assets::localPath(QStringLiteral("assets/images/") + name + suffix);
}

void SplashPictureProvider::preload(const QString &name, qreal devicePixelRatio) {
    const QString path = resourcePath(name, devicePixelRatio);
    if (path.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    m_preloadedName = name;
    m_preloaded = QtConcurrent::run([path, devicePixelRatio] { return decode(path, devicePixelRatio); });
}

QImage SplashPictureProvider::requestImage(const QString &id, QSize *size, const QSize &) {
    QImage image;
    {
        QMutexLocker lock(&m_mutex);
        if (id == m_preloadedName && m_preloaded.isValid()) {
            // result() blocks until the worker's decode ends.
            image = m_preloaded.result();
            m_preloaded = {};
            m_preloadedName.clear();
        }
    }
    // A null preload, or none for this id, falls back to a decode at the application's ratio; a
    // name other than the two splash pictures gets a null image.
    if (image.isNull()) {
        const qreal ratio = qApp ? qApp->devicePixelRatio() : 1;
        if (const QString path = resourcePath(id, ratio); !path.isEmpty())
            image = decode(path, ratio);
    }
    if (size)
        *size = image.size();
    return image;
}

SplashPictureProvider *SplashPictureProvider::install(QQmlEngine &engine) {
    auto *provider = new SplashPictureProvider;
    engine.addImageProvider(QStringLiteral("splash"), provider);
    return provider;
}
