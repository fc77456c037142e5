/*
 * Keeps three settings groups as JSON objects in the preference store. Every read parses the
 * stored text afresh and fills missing keys from the group's defaults, while each set writes the
 * whole merged group back. Text that fails to parse reads as empty and is first copied into
 * numbered corrupt slots, so the following write does not destroy it. The cache is filled only by
 * setters and emptied by clearCaches.
 */
#include "common/Settings.h"

#include "build_config.h"
#include "common/Logger.h"
#include "common/Tools.h"
#include "platform/Preferences.h"

#include <QJsonDocument>
#include <QJsonObject>

// Each group pairs its preference key with built-in defaults; the caches start empty.
Settings::Settings(Preferences &preferences)
    : m_preferences(preferences)
    , m_node{"nodeSettings", {{"nodeAllowLanConnect", false}, {"nodeAutoConnectOnOpen", true}}, {}}
    , m_user{"userSettings", {{"userInfoShowRawPassword", false}, {"userMessageFilterOnlyShowUnread", false}}, {}}
    , m_system{"systemSettings",
               {{"systemOpenOnStart", false},
                {"globalInitTime", qint64(0)},
                {"currentInitTime", qint64(0)},
                {"cloudApiUrl", QString::fromUtf8(BuildConfig::defaultCloudApiUrl)},
                {"developerOptions", false},
                {"forcedApiUrl", QString()}},
               {}} {}

QVariantMap Settings::readObject(Preferences &preferences, const QString &key) {
    const std::optional<QString> text = preferences.getString(key);
    // A missing or empty entry is not damage: it reads as empty and is never copied aside.
    if (!text || text->isEmpty())
        return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    // Valid JSON that is an array or a scalar is treated as damaged too.
    if (error.error == QJsonParseError::NoError && doc.isObject())
        return doc.object().toVariantMap();
    keepCorruptCopy(preferences, key, *text);
    return {};
}

void Settings::keepCorruptCopy(Preferences &preferences, const QString &key, const QString &text) {
    const Logger &log = Logger::of("/common/Settings");
    // Every read of a damaged group lands here until the next write replaces it: the text is
    // copied once, and a copy kept from an earlier damage is never overwritten.
    for (int n = 1; n <= maxCorruptCopies; ++n) {
        // Slot 1 is "<key>.corrupt"; later slots append their number, as in
        // "userSettings.corrupt.2".
        const QString name = key + QStringLiteral(".corrupt") + (n == 1 ? QString() : '.' + QString::number(n));
        const std::optional<QString> kept = preferences.getString(name);
        if (kept && *kept == text) {
            log.log(QStringLiteral("%1 不是有效的JSON对象, 使用默认值, 原文已在 %2").arg(key, name));
            return;
        }
        if (!kept) {
            log.log(QStringLiteral("%1 不是有效的JSON对象, 使用默认值, 原文保存到 %2").arg(key, name));
            if (!preferences.setString(name, text))
                log.log("写入失败: " + name);
            return;
        }
    }
    log.log(QStringLiteral("%1 不是有效的JSON对象, 使用默认值; 已有%2份损坏副本, 不再保存").arg(key).arg(maxCorruptCopies));
}

bool Settings::writeObject(Preferences &preferences, const QString &key, const QVariantMap &map) {
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
    return preferences.setString(key, QString::fromUtf8(json));
}

QVariantMap Settings::readGroup(const Group &group) const {
    QVariantMap map = readObject(m_preferences, group.preferenceKey);
    // Stored values win and a default fills only an absent key, so a key stored as null stays
    // null.
    for (auto it = group.defaults.cbegin(); it != group.defaults.cend(); ++it)
        if (!map.contains(it.key()))
            map.insert(it.key(), it.value());
    return map;
}

QVariant Settings::get(const Group &group, const QString &key) const {
    auto cached = group.cache.constFind(key);
    // An invalid or null cache entry falls through to a fresh read of the store.
    if (cached != group.cache.constEnd() && !Tools::isNullValue(*cached))
        return *cached;
    return readGroup(group).value(key);
}

void Settings::set(Group &group, const QString &key, const QVariant &value) {
    group.cache.insert(key, value);
    // Rebuilding from the stored group keeps its other keys and also writes out any defaults that
    // were only implied.
    QVariantMap map = readGroup(group);
    map.insert(key, value);
    if (!writeObject(m_preferences, group.preferenceKey, map))
        Logger::of("/common/Settings").log("写入失败: " + group.preferenceKey);
}

void Settings::clearCaches() {
    m_node.cache.clear();
    m_user.cache.clear();
    m_system.cache.clear();
}
