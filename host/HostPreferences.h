#pragma once

#include "host/JsonObjectFile.h"

#include <QString>
#include <QVariantMap>

/// The host's own preference domain: values stored in a JSON file, over defaults registered at
/// every launch (a registered default applies while no value is stored), kept with a last-good
/// copy like App's preferences (`JsonObjectFile`). Touched only on the channel thread once the
/// channel runs.
class HostPreferences {
public:
    explicit HostPreferences(QString path);

    /// The host's defaults, as registered at launch.
    static QVariantMap defaults();
    void registerDefaults(const QVariantMap &defaults);

    QVariant value(const QString &key) const;
    QString stringValue(const QString &key) const;
    /// The stored or default value as an integer; `fallback` when it is no number.
    qint64 intValue(const QString &key, qint64 fallback = 0) const;
    bool boolValue(const QString &key) const;
    /// Stores a value and rewrites the file (atomically, mode 0600) when the value changed; false
    /// when it could not be written.
    bool setValue(const QString &key, const QVariant &value);
    /// Stores several values with one write, none when none of them changed.
    bool setValues(const QVariantMap &values);

private:
    bool save();

    JsonObjectFile m_file;
    QVariantMap m_defaults;
    QVariantMap m_values;
    bool m_unsaved = false; // the last write failed: the file lags behind m_values
};
