/*
 * Decides whether Qt Quick should use its software renderer. An explicit backend in the
 * environment wins, then Mesa's software flag, then, on Linux, the absence of any GPU device node.
 */
#include "host/Rendering.h"

#include <QDir>
#include <QFileInfo>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace Rendering {

namespace {

// Mesa's reading of a yes/no variable.
bool mesaYes(const QString &value) {
    // Case and surrounding spaces are ignored, so " Yes " counts; any other value, the empty one
    // included, is no.
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("y") ||
           v == QLatin1String("yes");
}

} // namespace

bool softwareOnly(const QProcessEnvironment &env, const QString &devices) {
    if (!env.value(QStringLiteral("QT_QUICK_BACKEND")).isEmpty() ||
        !env.value(QStringLiteral("QSG_RHI_BACKEND")).isEmpty())
        return false;
    if (mesaYes(env.value(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"))))
        return true;
#ifdef Q_OS_LINUX
    const QStringList nodes =
        QDir(devices + QStringLiteral("/dri")).entryList({QStringLiteral("card*"), QStringLiteral("render*")},
                                                          QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    // QDir::System is needed because device nodes are not regular files. An NVIDIA node counts as
    // a GPU even with no DRI nodes.
    return nodes.isEmpty() && !QFileInfo::exists(devices + QStringLiteral("/nvidia0"));
#else
    Q_UNUSED(devices);
    return false;
#endif
}

bool chooseForThisMachine() {
    if (!softwareOnly(QProcessEnvironment::systemEnvironment()))
        return false;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return true;
}

} // namespace Rendering
