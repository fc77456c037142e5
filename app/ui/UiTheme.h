#pragma once

#include <QColor>

class ThemeManager;

/// One theme record: the colours and text sizes of each role.
struct ThemeColors {
    bool dark = false;
    QColor pageBackground;
    QColor card;
    QColor bottomBar;
    QColor primary;
    QColor highlight;
    QColor appBarBackground;
    QColor appBarForeground;
    QColor divider;
    double dividerThickness = 0.6;
    QColor largeTitle;
    double largeTitleSize = 32;
    QColor normalText;
    QColor secondaryTitle;
    double secondaryTitleSize = 20;
    QColor bodyText;
    double bodySize = 14;
    QColor flatButtonBackground;
    QColor flatButtonLabel;
    QColor flatButtonOverlay;
    // Ours, for quiet text and hairlines that the roles above do not name.
    QColor mutedText;
    QColor outline;
    // Switches: the brand colour when on, a clearly weaker track when off.
    QColor switchOn;
    QColor switchOff;
    // The ring around the control that has the keyboard focus: plainly seen on the page, on a card
    // and on the brand's orange buttons.
    QColor focusRing;
};

/// The light and the dark theme, and the status-bar operations (which act on Android only).
namespace UiTheme {

const ThemeColors &light();
const ThemeColors &dark();
/// What a list row's card looks like on its page (the dark card is translucent).
QColor rowBackground(bool dark);
/// True when the theme in force is dark; logs the brightness.
bool isDark(const ThemeManager &theme);
/// No-ops on desktop: the window has no status bar of its own.
void changeStatusBarColor(bool dark);
void resetStatusBarColor(const ThemeManager &theme);

} // namespace UiTheme
