#include "common/Settings.h"

#include "build_config.h"
#include "common/Logger.h"
#include "common/Tools.h"
#include "platform/Preferences.h"

#include <QJsonDocument>
#include <QJsonObject>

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
    if (!text || text->isEmpty())
        return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && doc.isObject())
        return doc.object().toVariantMap();
    Logger::of("/common/Settings").log(QStringLiteral("%1 不是有效的JSON对象, 使用默认值, 原文保存到 %1.corrupt").arg(key));
    preferences.setString(key + ".corrupt", *text);
    return {};
}

bool Settings::writeObject(Preferences &preferences, const QString &key, const QVariantMap &map) {
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
    return preferences.setString(key, QString::fromUtf8(json));
}

QVariantMap Settings::readGroup(const Group &group) const {
    QVariantMap map = readObject(m_preferences, group.preferenceKey);
    for (auto it = group.defaults.cbegin(); it != group.defaults.cend(); ++it)
        if (!map.contains(it.key()))
            map.insert(it.key(), it.value());
    return map;
}

QVariant Settings::get(const Group &group, const QString &key) const {
    auto cached = group.cache.constFind(key);
    if (cached != group.cache.constEnd() && !Tools::isNullValue(*cached))
        return *cached;
    return readGroup(group).value(key);
}

void Settings::set(Group &group, const QString &key, const QVariant &value) {
    group.cache.insert(key, value);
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
