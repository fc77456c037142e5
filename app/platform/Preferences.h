#pragma once

#include <QString>
#include <optional>

/// Text key-value store of the platform; App keeps its JSON groups in it.
class Preferences {
public:
    virtual ~Preferences() = default;
    virtual std::optional<QString> getString(const QString &key) const = 0;
    /// Returns false when the value could not be written.
    virtual bool setString(const QString &key, const QString &value) = 0;
    virtual bool remove(const QString &key) = 0;
    /// Removes every key.
    virtual bool clear() = 0;
};
