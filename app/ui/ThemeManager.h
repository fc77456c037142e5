#pragma once

#include "ui/UiTheme.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class Preferences;
class Session;

/// The theme in force and the user's choice between light and dark, kept in the preferences
/// under "themeMode" ("light" or "dark"; light when nothing valid is stored). QML binds to the
/// role colours; they change together when the mode changes. The choice in force is also part of
/// the session (SessionData::dark), where pages read it.
class ThemeManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application's theme is reached through Ui.theme")
    Q_PROPERTY(bool dark READ isDark WRITE setDark NOTIFY changed)
    Q_PROPERTY(QColor pageBackground READ pageBackground NOTIFY changed)
    Q_PROPERTY(QColor card READ card NOTIFY changed)
    Q_PROPERTY(QColor bottomBar READ bottomBar NOTIFY changed)
    Q_PROPERTY(QColor highlight READ highlight NOTIFY changed)
    Q_PROPERTY(QColor appBarBackground READ appBarBackground NOTIFY changed)
    Q_PROPERTY(QColor appBarForeground READ appBarForeground NOTIFY changed)
    Q_PROPERTY(QColor divider READ divider NOTIFY changed)
    Q_PROPERTY(QColor largeTitle READ largeTitle NOTIFY changed)
    Q_PROPERTY(QColor normalText READ normalText NOTIFY changed)
    Q_PROPERTY(QColor secondaryTitle READ secondaryTitle NOTIFY changed)
    Q_PROPERTY(QColor bodyText READ bodyText NOTIFY changed)
    Q_PROPERTY(QColor mutedText READ mutedText NOTIFY changed)
    Q_PROPERTY(QColor outline READ outline NOTIFY changed)
    Q_PROPERTY(QColor switchOn READ switchOn NOTIFY changed)
    Q_PROPERTY(QColor switchOff READ switchOff NOTIFY changed)
    Q_PROPERTY(QColor flatButtonOverlay READ flatButtonOverlay NOTIFY changed)
    Q_PROPERTY(QColor focusRing READ focusRing NOTIFY changed)
public:
    static constexpr const char *preferenceKey = "themeMode";

    explicit ThemeManager(Preferences *preferences, Session *session = nullptr, QObject *parent = nullptr);

    /// Restores the stored choice.
    void init();
    bool isDark() const { return m_dark; }
    /// Switches the theme and stores the choice.
    void setDark(bool dark);
    Q_INVOKABLE void toggle() { setDark(!m_dark); }
    const ThemeColors &colors() const { return m_dark ? UiTheme::dark() : UiTheme::light(); }

    QColor pageBackground() const { return colors().pageBackground; }
    QColor card() const { return colors().card; }
    QColor bottomBar() const { return colors().bottomBar; }
    QColor highlight() const { return colors().highlight; }
    QColor appBarBackground() const { return colors().appBarBackground; }
    QColor appBarForeground() const { return colors().appBarForeground; }
    QColor divider() const { return colors().divider; }
    QColor largeTitle() const { return colors().largeTitle; }
    QColor normalText() const { return colors().normalText; }
    QColor secondaryTitle() const { return colors().secondaryTitle; }
    QColor bodyText() const { return colors().bodyText; }
    QColor mutedText() const { return colors().mutedText; }
    QColor outline() const { return colors().outline; }
    QColor switchOn() const { return colors().switchOn; }
    QColor switchOff() const { return colors().switchOff; }
    QColor flatButtonOverlay() const { return colors().flatButtonOverlay; }
    QColor focusRing() const { return colors().focusRing; }

signals:
    void changed();

private:
    void apply(bool dark);

    Preferences *m_preferences;
    Session *m_session;
    bool m_dark = false;
};
