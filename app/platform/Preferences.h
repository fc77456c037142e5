#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

/// Text key-value store of the platform; App keeps its JSON groups in it.
class Preferences {
public:
    virtual ~Preferences() = default;
    virtual std::optional<QString> getString(const QString &key) const = 0;
    /// Returns false when the value could not be written.
    virtual bool setString(const QString &key, const QString &value) = 0;
    virtual bool remove(const QString &key) = 0;
    /// Sets several values as one change (a store on disk writes once); false when any could not be
    /// written. By default one after the other.
    virtual bool setStrings(const QList<std::pair<QString, QString>> &values) {
        bool written = true;
        for (const auto &[key, value] : values)
            written = setString(key, value) && written;
        return written;
    }
    /// Removes every key.
    virtual bool clear() = 0;
};
