/*
 * Keeps string preferences in a memory hash mirrored to a JsonObjectFile, moving long values to
 * files of their own. setStrings(), remove() and clear() mark keys in m_unwritten and call save().
 * save() settles own files first, rewrites the store, then hands rewrites of already named own
 * files to the one-thread writer. The writer records failures in m_failed under a mutex.
 * takeFailedWrites() moves them back into m_unwritten for the next save to retry.
 */
#include "host/FilePreferences.h"

#include <QFile>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcPreferences, "tarvix.preferences.files")

namespace {

const QString kOwnFileMark = QStringLiteral("ownFile");

std::optional<QString> readOwnFile(const QString &path) {
    QFile file(path);
    // An empty path means the key cannot name a file; a file over maxOwnFileBytes is not read, so
    // that key stays absent from m_values.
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
            m_named.insert(it.key());
            if (std::optional<QString> text = readOwnFile(ownFilePath(it.key())))
                m_values.insert(it.key(), *text);
        }
    }
    // A single thread makes queued own-file writes run in the order asked, so an older value never
    // lands after a newer one.
    m_writer.setMaxThreadCount(1);
}

FilePreferences::~FilePreferences() {
    flush();
}

void FilePreferences::flush() {
    m_writer.waitForDone();
}

void FilePreferences::writeLater(const QString &key, const QString &value) {
    m_writer.start([this, key, value, path = ownFilePath(key)] {
        if (JsonObjectFile::writeAtomically(path, value.toUtf8()))
            return;
        qCWarning(lcPreferences) << "cannot write" << path << "; written again with the next change";
        QMutexLocker lock(&m_failedLock);
        m_failed.insert(key);
    });
}

bool FilePreferences::takeFailedWrites() {
    QMutexLocker lock(&m_failedLock);
    if (m_failed.isEmpty())
        return false;
    m_unwritten.unite(m_failed);
    m_failed.clear();
    return true;
}

QString FilePreferences::ownFilePath(const QString &key) const {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    // Only 1 to 64 letters, digits, underscores or hyphens name a file, so a key cannot add path
    // separators; for example "a/b" gets an empty path, and its long text stays inline in the
    // store.
    return plain.match(key).hasMatch() ? m_file.path() + QStringLiteral(".value.") + key : QString();
}

bool FilePreferences::inOwnFile(const QString &key, const QString &value) const {
    return value.size() > ownFileBytes && !ownFilePath(key).isEmpty();
}

bool FilePreferences::save() {
    takeFailedWrites();
    bool written = true;
    // Own files first: the store names a file only once it holds the text. A file it names already
    // keeps its last text readable until the writer replaces it, so that write can wait (it starts
    // once the store's own file is written: a sync to disk here would wait for its megabytes); a
    // first write, or a removal, happens here, after what the writer still has to do.
    QStringList later;
    for (auto it = m_unwritten.begin(); it != m_unwritten.end();) {
        const auto value = m_values.constFind(*it);
        // A key no longer in m_values, or whose text is short now, falls to the last branch, and
        // its own file is removed.
        const bool own = value != m_values.constEnd() && inOwnFile(*it, *value);
        if (own && m_named.contains(*it)) {
            later.append(*it);
        } else if (own) {
            // Waiting for the writer first keeps a queued job for this key from landing after this
            // write.
            flush();
            if (!JsonObjectFile::writeAtomically(ownFilePath(*it), value->toUtf8())) {
                written = false;
                // The key stays in m_unwritten, so the next save tries again.
                ++it;
                continue;
            }
        } else if (const QString path = ownFilePath(*it); !path.isEmpty()) {
            flush();
            QFile::remove(path); // gone, or short again
        }
        it = m_unwritten.erase(it);
    }
    QJsonObject object;
    QSet<QString> named;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        if (inOwnFile(it.key(), it.value())) {
            object.insert(it.key(), QJsonObject{{kOwnFileMark, true}});
            named.insert(it.key());
        } else {
            object.insert(it.key(), it.value());
        }
    }
    if (m_file.save(object))
        m_named = std::move(named);
    else
        written = false;
    for (const QString &key : std::as_const(later))
        writeLater(key, m_values.value(key));
    // m_behind makes the next setStrings() save even when no value changed.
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
    bool changed = takeFailedWrites() || m_behind;
    for (const auto &[key, value] : values) {
        auto it = m_values.constFind(key);
        if (it != m_values.constEnd() && *it == value)
            continue;
        m_values.insert(key, value);
        m_unwritten.insert(key);
        changed = true;
    }
    // With nothing changed and nothing pending, true is returned without touching the disk.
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
