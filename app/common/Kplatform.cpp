/*
 * Reports the build's operating system from Qt's compile-time macros, answers category questions
 * about any given system value, and trims version strings for display.
 */
#include "common/Kplatform.h"

#include <QStringList>

namespace Kplatform {

// Android is tested before Linux because Qt also defines Q_OS_LINUX on Android builds; the branch
// taken is fixed at compile time.
Os current() {
#if defined(Q_OS_ANDROID)
    return Os::android;
#elif defined(Q_OS_IOS)
    return Os::ios;
#elif defined(Q_OS_MACOS)
    return Os::macos;
#elif defined(Q_OS_WIN)
    return Os::windows;
#elif defined(Q_OS_LINUX)
    return Os::linuxDesktop;
#else
    return Os::other;
#endif
}

bool isDesktopApp(Os os) {
    return os == Os::windows || os == Os::macos || os == Os::linuxDesktop;
}

bool isMobile(Os os) {
    return os == Os::ios || os == Os::android;
}

bool isWindows(Os os) {
    return os == Os::windows;
}

bool isMacOS(Os os) {
    return os == Os::macos;
}

bool isLinux(Os os) {
    return os == Os::linuxDesktop;
}

bool isAndroid(Os os) {
    return os == Os::android;
}

bool isIOS(Os os) {
    return os == Os::ios;
}

bool isAndroidLandscape(QSizeF screen, Os os) {
    return os == Os::android && screen.width() > screen.height();
}

} // namespace Kplatform

namespace Tools {

QString getAppVersionDisplay(const QString &version) {
    const QStringList parts = version.split('.');
    if (parts.size() < 2)
        return version;
    return parts[0] + '.' + parts[1];
}

} // namespace Tools
