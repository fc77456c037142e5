#include "host/FilePreferences.h"

#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

const QString kOwnFileMark = QStringLiteral("ownFile");

std::optional<QString> readOwnFile(const QString &path) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > FilePreferences::maxOwnFileBytes)
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

} // namespace

FilePreferences::FilePreferences(QString path)
    : m_file(std::move(path)) {
    const QJsonObject object = m_file.load();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString()) {
            m_values.insert(it.key(), it.value().toString());
        } else if (it.value().toObject().value(kOwnFileMark).toBool()) {
            if (std::optional<QString> text = readOwnFile(ownFilePath(it.key())))
                m_values.insert(it.key(), *text);
        }
    }
}

QString FilePreferences::ownFilePath(const QString &key) const {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return plain.match(key).hasMatch() ? m_file.path() + QStringLiteral(".value.") + key : QString();
}

bool FilePreferences::inOwnFile(const QString &key, const QString &value) const {
    return value.size() > ownFileBytes && !ownFilePath(key).isEmpty();
}

bool FilePreferences::save() {
    bool written = true;
    // Own files first: the store names a file only once it holds the text.
    for (auto it = m_unwritten.begin(); it != m_unwritten.end();) {
        const auto value = m_values.constFind(*it);
        if (value != m_values.constEnd() && inOwnFile(*it, *value)) {
            if (!JsonObjectFile::writeAtomically(ownFilePath(*it), value->toUtf8())) {
                written = false;
                ++it;
                continue;
            }
        } else if (const QString own = ownFilePath(*it); !own.isEmpty()) {
            QFile::remove(own); // gone, or short again
        }
        it = m_unwritten.erase(it);
    }
    QJsonObject object;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        object.insert(it.key(), inOwnFile(it.key(), it.value())
                                    ? QJsonValue(QJsonObject{{kOwnFileMark, true}})
                                    : QJsonValue(it.value()));
    written = m_file.save(object) && written;
    m_behind = !written;
    return written;
}

std::optional<QString> FilePreferences::getString(const QString &key) const {
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

bool FilePreferences::setString(const QString &key, const QString &value) {
    return setStrings({{key, value}});
}

bool FilePreferences::setStrings(const QList<std::pair<QString, QString>> &values) {
    bool changed = m_behind;
    for (const auto &[key, value] : values) {
        auto it = m_values.constFind(key);
        if (it != m_values.constEnd() && *it == value)
            continue;
        m_values.insert(key, value);
        m_unwritten.insert(key);
        changed = true;
    }
    return !changed || save();
}

bool FilePreferences::remove(const QString &key) {
    if (!m_values.remove(key))
        return true;
    m_unwritten.insert(key);
    return save();
}

bool FilePreferences::clear() {
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        m_unwritten.insert(it.key());
    m_values.clear();
    return save();
}
