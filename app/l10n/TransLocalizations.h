#pragma once

#include <QString>

/// The message catalogue. Only zh_CN has one; any other locale falls back to the built-in texts
/// given at each lookup.
class TransLocalizations {
public:
    /// The localisation of a locale name ("zh_CN", "zh-cn", "en_US", "iw", …).
    static TransLocalizations load(const QString &localeName);
    /// "language_COUNTRY" with the language lower-case and current, the country upper-case.
    static QString canonicalName(const QString &localeName);

    const QString &localeName() const { return m_locale; }
    bool hasCatalogue() const;

    /// The message of that name, or `builtIn` when the catalogue or the message is missing.
    QString lookup(const QString &name, const QString &builtIn) const;

    QString remainingEmailsMessage(int n) const;
    QString title() const { return lookup("title", "PomarelTarvix"); }
    QString experience() const { return lookup("experience", "立即体验"); }

private:
    explicit TransLocalizations(QString locale)
        : m_locale(std::move(locale)) {}
    QString m_locale;
};

/// Decides which locales the application offers.
class TransLocalizationsDelegate {
public:
    /// True for the languages "en" and "zh" (after replacing deprecated codes).
    static bool isSupported(const QString &localeName);
    static TransLocalizations load(const QString &localeName) { return TransLocalizations::load(localeName); }
    static bool shouldReload() { return false; }
};
