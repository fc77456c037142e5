#pragma once

#include "session/Session.h"

#include <QColor>
#include <QString>

/// The home scaffold: the connect button's look, the tab shown, and the session it shows. The two
/// tab pages are built once with the page and kept by it (HomeScaffoldPage).
struct ScaffoldState {
    static constexpr QRgb idleColor = 0xFFF69D21;
    static constexpr QRgb connectedColor = 0xFF15C073;
    static inline const QString idleText = QStringLiteral("点击连接");
    static inline const QString connectedText = QStringLiteral("已连接");

    SessionData session;
    // The button keeps the look it had while a switch is under way, and takes the connection's
    // look when the switch ends.
    QString floatingButtonText = idleText;
    QRgb floatingButtonColor = idleColor;
    int currentTab = 0;
    QRgb tabColorDefault = 0xFF999999;
    QRgb tabColorActive = 0xFFF79900;

    bool operator==(const ScaffoldState &) const = default;

    /// A connect or disconnect is under way (the session's connection state).
    bool isSwitchingProxy() const { return session.switching; }
};
