/*
 * Holds the light or dark choice. init loads it from the preferences, and setDark writes it back.
 * changed is emitted only when the value actually flips.
 */
#include "common/ui/ThemeManager.h"

#include "common/Logger.h"
#include "platform/Preferences.h"

ThemeManager::ThemeManager(Preferences *preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences) {}

void ThemeManager::init() {
    if (!m_preferences)
        return;
    const QString stored = m_preferences->getString(preferenceKey).value_or(QString());
    // A missing value, or any stored text other than "dark", means light.
    const bool dark = stored == QLatin1String("dark");
    if (dark != m_dark) {
        m_dark = dark;
        emit changed();
    }
}

void ThemeManager::setDark(bool dark) {
    if (dark == m_dark)
        return;
    m_dark = dark;
    // A failed save is only logged: the new choice and the signal still take effect.
    if (m_preferences && !m_preferences->setString(preferenceKey, dark ? "dark" : "light"))
        Logger::of("/common/ui/theme").log("主题选择未能保存");
    emit changed();
}
