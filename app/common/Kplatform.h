#pragma once

#include <QSizeF>
#include <QString>

/// Which operating system the client runs on, as the pages ask it. Every predicate takes the
/// system as an argument (the running one by default), so tests can ask about the others.
namespace Kplatform {

enum class Os { linuxDesktop, macos, windows, android, ios, other };

/// The system this build runs on.
Os current();

bool isDesktopApp(Os os = current());
bool isMobile(Os os = current());
bool isWindows(Os os = current());
bool isMacOS(Os os = current());
bool isLinux(Os os = current());
bool isAndroid(Os os = current());
bool isIOS(Os os = current());
/// Android with a screen wider than it is high.
bool isAndroidLandscape(QSizeF screen, Os os = current());

} // namespace Kplatform

namespace Tools {
/// The version as shown to users: its first two dot-separated parts ("2.5.1" gives "2.5").
/// A version without a dot is shown as it is.
QString getAppVersionDisplay(const QString &version);
} // namespace Tools
