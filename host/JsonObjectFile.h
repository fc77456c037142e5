#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

/// A JSON object kept in one file, written atomically (temporary file, then rename) with mode
/// 0600, plus a last-good copy "<file>.last-good" refreshed (atomically too) after every
/// successful write. A file that is not a JSON object is kept aside as "<file>.corrupt", a later,
/// different damaged file as "<file>.corrupt.1" … ".corrupt.4": a kept copy is never overwritten.
/// The object then comes from the last-good copy, written back at once, so the user keeps their
/// choices.
class JsonObjectFile {
public:
    static constexpr int maxKeptCopies = 5;

    explicit JsonObjectFile(QString path, QJsonDocument::JsonFormat format = QJsonDocument::Compact);

    /// The stored object; empty when there is none (or nothing good is left).
    QJsonObject load();
    /// Writes the object; false when the file could not be written. The first failure after a
    /// success is logged, later ones are not until a write succeeds again.
    bool save(const QJsonObject &object);

    const QString &path() const { return m_path; }
    QString lastGoodPath() const { return m_path + QStringLiteral(".last-good"); }
    /// Where the next damaged file goes; empty when all kept copies are taken.
    QString nextCorruptPath() const;

    /// Writes `bytes` to `path` atomically (temporary file, then rename) with mode 0600.
    static bool writeAtomically(const QString &path, const QByteArray &bytes);

private:
    /// Keeps a damaged file aside (not twice the same bytes) and removes it from `file`.
    void keepAside(const QString &file, const QByteArray &bytes);

    QString m_path;
    QJsonDocument::JsonFormat m_format;
    bool m_failureReported = false;
};
