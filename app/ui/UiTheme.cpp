/*
 * Holds the app's two fixed colour records, light and dark, and the small helpers that read them.
 * The helpers give a list row's visible colour, a brightness check that logs, and the status-bar
 * calls. Each record is a function-local static, built once on first call and returned by
 * reference, so callers may keep the reference for the life of the program. The status-bar
 * functions return at once off Android.
 */
#include "ui/UiTheme.h"

#include "common/Kplatform.h"
#include "common/Logger.h"
#include "ui/ColorCss.h"
#include "ui/ThemeManager.h"

namespace UiTheme {

namespace {
// Reads the value as 0xAARRGGBB, so the top byte is alpha: 0xDD000000 is black at alpha 221 of
// 255.
QColor argb(QRgb v) {
    return QColor::fromRgba(v);
}
} // namespace

const ThemeColors &light() {
    // Designated initializers must follow the member order of ThemeColors. Members left out, such
    // as the text sizes and dividerThickness, keep their defaults.
    static const ThemeColors theme{
        .dark = false,
        .pageBackground = argb(0xFFF7F6F8),
        .card = argb(0xFFFFFFFF),
        .bottomBar = argb(0xFFFFFFFF),
        .primary = argb(0xFFFFFFFF),
        .highlight = argb(0xFFFFFCF3),
        .appBarBackground = argb(0xFFFFFFFF),
        .appBarForeground = argb(0xFF0B0B0B),
        .divider = argb(0xFFF7F6F8),
        .largeTitle = argb(0xFF0B0B0B),
        .normalText = argb(0xFF0B0B0B),
        .secondaryTitle = argb(0xFF636363),
        .bodyText = argb(0xFF0B0B0B),
        .flatButtonBackground = argb(0xFFFFFFFF),
        .flatButtonLabel = argb(0xFF0B0B0B),
        .flatButtonOverlay = argb(0xFFFFFCF3),
        .mutedText = argb(0xFF999999),
        .outline = argb(0xFFEDEDED),
        .switchOn = argb(0xFFF79900),
        .switchOff = argb(0xFFCFCFD4),
        .focusRing = argb(0xFF1A5FD0),
    };
    return theme;
}

const ThemeColors &dark() {
    static const ThemeColors theme{
        .dark = true,
        .pageBackground = argb(0xFF121212),
        .card = argb(0xDD000000),
        .bottomBar = argb(0xFF121212),
        .primary = argb(0xFF636363),
        .highlight = argb(0xFF2C2C2C),
        .appBarBackground = argb(0xFF121212),
        .appBarForeground = argb(0xFFE9E9E9),
        .divider = argb(0xFF121212),
        .largeTitle = argb(0xFFE9E9E9),
        .normalText = argb(0xFFC8C8C8),
        .secondaryTitle = argb(0xFFA6A6A6),
        .bodyText = argb(0xFFC8C8C8),
        .flatButtonBackground = argb(0xDD000000),
        .flatButtonLabel = argb(0xFFC8C8C8),
        .flatButtonOverlay = argb(0xFF2C2C2C),
        .mutedText = argb(0xFF858585),
        .outline = argb(0xFF2C2C2C),
        .switchOn = argb(0xFFF79900),
        .switchOff = argb(0xFF48484A),
        .focusRing = argb(0xFFFFFFFF),
    };
    return theme;
}

// The light card has alpha FF, so only its own white shows. The dark card has alpha DD, so
// ColorCss::over lets the page colour behind it take part in the result.
QColor rowBackground(bool dark) {
    const ThemeColors &theme = dark ? UiTheme::dark() : UiTheme::light();
    return ColorCss::over(theme.card, theme.pageBackground);
}

bool isDark(const ThemeManager &theme) {
    const bool dark = theme.isDark();
    Logger::of("/common/ui/theme").log(QStringLiteral("Theme brightness: ") + (dark ? "dark" : "light"));
    return dark;
}

void changeStatusBarColor(bool dark) {
    if (!Kplatform::isAndroid())
        return;
    Logger::of("/common/ui/theme")
        .log(QStringLiteral("run changeStatusBarColor, brightness: ") + (dark ? "dark" : "light"));
}

void resetStatusBarColor(const ThemeManager &theme) {
    if (!Kplatform::isAndroid())
        return;
    changeStatusBarColor(!theme.isDark());
}

} // namespace UiTheme
