#pragma once

#include "platform/Preferences.h"

#include <QHash>
#include <QString>

/// App's preferences store on disk: one JSON object of texts. Every change rewrites the file
/// atomically (temporary file, then rename) with mode 0600. A file that is not a JSON object is
/// moved aside to "<file>.corrupt" and the store starts empty, so nothing is silently lost.
class FilePreferences : public Preferences {
public:
    explicit FilePreferences(QString path);

    std::optional<QString> getString(const QString &key) const override;
    bool setString(const QString &key, const QString &value) override;
    bool remove(const QString &key) override;
    bool clear() override;

    const QString &path() const { return m_path; }

private:
    void load();
    bool save();

    QString m_path;
    QHash<QString, QString> m_values;
};
