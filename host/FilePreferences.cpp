#include "host/FilePreferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QtDebug>

FilePreferences::FilePreferences(QString path)
    : m_path(std::move(path)) {
    load();
}

void FilePreferences::load() {
    QFile file(m_path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        const QString aside = m_path + ".corrupt";
        QFile::remove(aside);
        QFile::rename(m_path, aside);
        qWarning("preferences: %s is not a JSON object, kept as %s", qPrintable(m_path), qPrintable(aside));
        return;
    }
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.value().isString())
            m_values.insert(it.key(), it.value().toString());
}

bool FilePreferences::save() {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QJsonObject object;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        object.insert(it.key(), it.value());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    return file.commit();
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
