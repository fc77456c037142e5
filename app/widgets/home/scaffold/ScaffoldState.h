#pragma once

#include <QColor>
#include <QString>

/// The home scaffold: the connect button's look, the switching mark and the tab shown.
/// The two tab pages are built once with the page and kept by it (HomeScaffoldPage).
struct ScaffoldState {
    static constexpr QRgb idleColor = 0xFFF69D21;
    static constexpr QRgb connectedColor = 0xFF15C073;
    static inline const QString idleText = QStringLiteral("点击连接");
    static inline const QString connectedText = QStringLiteral("已连接");

    int updateCount = 0;
    QString floatingButtonText = idleText;
    QRgb floatingButtonColor = idleColor;
    bool isSwitchingProxy = false;
    int currentTab = 0;
    QRgb tabColorDefault = 0xFF999999;
    QRgb tabColorActive = 0xFFF79900;

    bool operator==(const ScaffoldState &) const = default;
};
