#include "host/FilePreferences.h"

#include <QJsonObject>

FilePreferences::FilePreferences(QString path)
    : m_file(std::move(path)) {
    const QJsonObject object = m_file.load();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.value().isString())
            m_values.insert(it.key(), it.value().toString());
}

bool FilePreferences::save() {
    QJsonObject object;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        object.insert(it.key(), it.value());
    return m_file.save(object);
}

std::optional<QString> FilePreferences::getString(const QString &key) const {
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

bool FilePreferences::setString(const QString &key, const QString &value) {
    m_values.insert(key, value);
    return save();
}

bool FilePreferences::remove(const QString &key) {
    m_values.remove(key);
    return save();
}

bool FilePreferences::clear() {
    m_values.clear();
    return save();
}
