/*
 * Turns a locale name into one canonical form and looks messages up in a fixed in-memory catalogue
 * table keyed by that form, falling back to the caller's built-in text.
 */
#include "l10n/TransLocalizations.h"

#include <QHash>

namespace {

QString currentLanguage(const QString &language) {
    // Deprecated language codes are replaced by current ones after lower-casing, e.g. "IW" becomes
    // "he".
    static const QHash<QString, QString> replaced{{"iw", "he"}, {"in", "id"}, {"ji", "yi"},
                                                  {"jw", "jv"}, {"mo", "ro"}, {"no", "nb"}, {"tl", "fil"}};
    const QString lower = language.toLower();
    return replaced.value(lower, lower);
}

using Catalogue = QHash<QString, QString>;

const QHash<QString, Catalogue> &catalogues() {
    static const QHash<QString, Catalogue> all{
        {"zh_CN",
         {{"common.brandNameEn", "Pomarel"},
          {"guidePage.experienceNow", "立即体验"},
          {"common.network.exception", "网络异常，请稍后重试"}}},
    };
    return all;
}

} // namespace

QString TransLocalizations::canonicalName(const QString &localeName) {
    // Hyphens count as underscores and only the first and last parts are kept, so "zh-Hans-cn"
    // gives "zh_CN"; an empty or separator-only name gives an empty string.
    const QStringList parts = QString(localeName).replace('-', '_').split('_', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    const QString language = currentLanguage(parts.first());
    if (parts.size() < 2)
        return language;
    return language + "_" + parts.last().toUpper();
}

TransLocalizations TransLocalizations::load(const QString &localeName) {
    return TransLocalizations(canonicalName(localeName));
}

bool TransLocalizations::hasCatalogue() const {
    // Only an exact canonical match counts, so "zh" alone has no catalogue.
    return catalogues().contains(m_locale);
}

QString TransLocalizations::lookup(const QString &name, const QString &builtIn) const {
    auto catalogue = catalogues().constFind(m_locale);
    if (catalogue == catalogues().constEnd())
        return builtIn;
    return catalogue->value(name, builtIn);
}

QString TransLocalizations::remainingEmailsMessage(int n) const {
    // A plural message of the zh_CN catalogue; other locales use the same built-in wording.
    return n == 0 ? QStringLiteral("没有未读邮件") : QStringLiteral("有") + QString::number(n) + QStringLiteral(" 封未读邮件");
}

bool TransLocalizationsDelegate::isSupported(const QString &localeName) {
    // Only the language part decides, so en or zh with any country is supported.
    const QString language = TransLocalizations::canonicalName(localeName).section('_', 0, 0);
    return language == "en" || language == "zh";
}
