/*
 * Keeps the light or dark choice: init reads it from the preferences, setDark stores and applies
 * it, and apply copies it into the session and notifies all colour properties at once.
 */
#include "ui/ThemeManager.h"

#include "common/Logger.h"
#include "platform/Preferences.h"
#include "session/Session.h"

ThemeManager::ThemeManager(Preferences *preferences, Session *session, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_session(session) {}

void ThemeManager::apply(bool dark) {
    m_dark = dark;
    if (m_session)
        m_session->update([dark](SessionData &d) { d.dark = dark; });
    emit changed();
}

void ThemeManager::init() {
    if (!m_preferences)
        return;
    const QString stored = m_preferences->getString(preferenceKey).value_or(QString());
    const bool dark = stored == QLatin1String("dark");
    // m_dark starts false, so a stored light choice, or none at all, changes nothing and emits no
    // signal.
    if (dark != m_dark)
        apply(dark);
}

void ThemeManager::setDark(bool dark) {
    if (dark == m_dark)
        return;
    // A failed save is only logged; the theme still switches for this run.
    if (m_preferences && !m_preferences->setString(preferenceKey, dark ? "dark" : "light"))
        Logger::of("/common/ui/theme").log("主题选择未能保存");
    apply(dark);
}
