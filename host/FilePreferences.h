#pragma once

#include "host/JsonObjectFile.h"
#include "platform/Preferences.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QThreadPool>

/// App's preferences store on disk: one JSON object of texts (a `JsonObjectFile`). Every change
/// rewrites the file atomically with mode 0600 and refreshes its last-good copy; a damaged file
/// is kept aside and the store starts from the last-good copy, so the user keeps their choices.
/// A change that cannot be written stays in memory and returns false; a text set to what it already
/// is writes nothing; several texts set together are written together.
///
/// A long text (over `ownFileBytes`, such as the service's last global data) is kept verbatim in a
/// file of its own beside the store, "<file>.value.<key>" (atomically, 0600), written only when it
/// changes; the store's object holds `{"ownFile": true}` under its key. So the small preferences
/// stay small and are not rewritten with it. A long text whose file is missing or unreadable reads
/// as absent.
///
/// A long text's file, once the store names it, is rewritten on a writer thread of the store's own
/// (a few megabytes and a sync to disk are no work for the UI thread), one write after the other in
/// the order asked; reads answer from memory meanwhile. Such a write that fails is logged, and the
/// next change of the store writes that text again. `flush()` and the destructor wait for the writes.
class FilePreferences : public Preferences {
public:
    static constexpr qsizetype ownFileBytes = 64 * 1024;
    /// Its own file's bytes are read up to this size; a longer file reads as absent.
    static constexpr qint64 maxOwnFileBytes = 64 * 1024 * 1024;

    explicit FilePreferences(QString path);
    ~FilePreferences() override;
    FilePreferences(const FilePreferences &) = delete;
    FilePreferences &operator=(const FilePreferences &) = delete;

    std::optional<QString> getString(const QString &key) const override;
    bool setString(const QString &key, const QString &value) override;
    bool setStrings(const QList<std::pair<QString, QString>> &values) override;
    bool remove(const QString &key) override;
    bool clear() override;

    const QString &path() const { return m_file.path(); }
    /// The file a long text of this key lives in; empty for a key that cannot name a file.
    QString ownFilePath(const QString &key) const;
    /// Waits until every long text handed to the writer is on disk (or has failed).
    void flush();

private:
    bool save();
    bool inOwnFile(const QString &key, const QString &value) const;
    /// Writes a key's own file on the writer thread.
    void writeLater(const QString &key, const QString &value);
    bool takeFailedWrites();

    JsonObjectFile m_file;
    QHash<QString, QString> m_values;
    QSet<QString> m_unwritten; // keys whose own file may be behind their value
    bool m_behind = false;     // the last write failed: what is on disk is behind memory
    QSet<QString> m_named;     // keys the file on disk names as kept in their own file

    QThreadPool m_writer; // one thread: own files written in the order asked
    QMutex m_failedLock;
    QSet<QString> m_failed; // keys whose own file the writer failed to write
};
