#pragma once

#include "host/JsonObjectFile.h"
#include "platform/Preferences.h"

#include <QHash>
#include <QString>

/// App's preferences store on disk: one JSON object of texts (a `JsonObjectFile`). Every change
/// rewrites the file atomically with mode 0600 and refreshes its last-good copy; a damaged file
/// is kept aside and the store starts from the last-good copy, so the user keeps their choices.
/// A change that cannot be written stays in memory and returns false.
class FilePreferences : public Preferences {
public:
    explicit FilePreferences(QString path);

    std::optional<QString> getString(const QString &key) const override;
    bool setString(const QString &key, const QString &value) override;
    bool remove(const QString &key) override;
    bool clear() override;

    const QString &path() const { return m_file.path(); }

private:
    bool save();

    JsonObjectFile m_file;
    QHash<QString, QString> m_values;
};
