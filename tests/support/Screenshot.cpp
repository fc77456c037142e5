#include "support/Screenshot.h"

#include "support/TestWorld.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QQuickWindow>

namespace Screenshot {

QString save(QQuickWindow &window, const QString &file, int timeoutMs) {
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return QStringLiteral("cannot make the folder of ") + file;
    bool swapped = false;
    auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { swapped = true; });
    window.update();
    waitUntil([&] { return swapped; }, timeoutMs);
    QObject::disconnect(connection);
    // Not inside frameSwapped: the grab runs on the GUI thread after the frame is complete.
    const QImage image = window.grabWindow();
    if (image.isNull())
        return QStringLiteral("the window gave no picture");
    if (!image.save(file))
        return QStringLiteral("cannot write ") + file;
    return {};
}

} // namespace Screenshot
