#pragma once

#include <QString>

class QQuickWindow;

/// Saves what a Qt Quick window shows as a PNG file, so a person can look at the screens.
namespace Screenshot {

/// Waits (up to `timeoutMs`) for the window's next complete frame, grabs it on the GUI thread and
/// writes it to `file`, making its folder. Empty when saved, else what went wrong.
QString save(QQuickWindow &window, const QString &file, int timeoutMs = 30000);

} // namespace Screenshot
