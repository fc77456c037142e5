/*
 * Loads and saves one JSON object with recovery. save() writes the file atomically with owner-only
 * permissions, then writes the same bytes to the last-good copy. load() falls back to that copy
 * when the main file does not parse. A file that fails to parse is renamed to the first free
 * corrupt slot. It is deleted instead when identical bytes are already kept or every slot is
 * taken, so repeated damage does not fill the folder.
 */
#include "host/JsonObjectFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <optional>

Q_LOGGING_CATEGORY(lcJsonFile, "tarvix.preferences")

namespace {

std::optional<QByteArray> readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QJsonObject> parseObject(const QByteArray &bytes) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

QString corruptPath(const QString &path, int n) {
    // Slot 0 is "<path>.corrupt", slot n is "<path>.corrupt.n"; for example slot 2 of prefs.json
    // is prefs.json.corrupt.2.
    return n == 0 ? path + QStringLiteral(".corrupt") : path + QStringLiteral(".corrupt.%1").arg(n);
}

} // namespace

bool JsonObjectFile::writeAtomically(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(bytes);
    // commit() replaces the target only when every write succeeded, so a failed write leaves the
    // old file in place.
    return file.commit();
}

JsonObjectFile::JsonObjectFile(QString path, QJsonDocument::JsonFormat format)
    : m_path(std::move(path))
    , m_format(format) {}

QString JsonObjectFile::nextCorruptPath() const {
    for (int n = 0; n < maxKeptCopies; ++n)
        if (!QFileInfo::exists(corruptPath(m_path, n)))
            return corruptPath(m_path, n);
    return {};
}

void JsonObjectFile::keepAside(const QString &file, const QByteArray &bytes) {
    for (int n = 0; n < maxKeptCopies; ++n)
        if (readAll(corruptPath(m_path, n)) == bytes) {
            QFile::remove(file);
            qCWarning(lcJsonFile).noquote() << file << "is damaged like the copy kept as" << corruptPath(m_path, n);
            return;
        }
    const QString aside = nextCorruptPath();
    if (aside.isEmpty()) {
        // Every kept copy is taken; they are never overwritten, so this one goes.
        QFile::remove(file);
        qCWarning(lcJsonFile).noquote() << file << "is damaged; all" << maxKeptCopies << "kept copies are taken, dropped";
        return;
    }
    if (!QFile::rename(file, aside))
        qCWarning(lcJsonFile).noquote() << file << "is damaged and cannot be moved to" << aside;
    else
        qCWarning(lcJsonFile).noquote() << file << "is not a JSON object, kept as" << aside;
}

QJsonObject JsonObjectFile::load() {
    const std::optional<QByteArray> bytes = readAll(m_path);
    if (!bytes)
        return {};
    if (const std::optional<QJsonObject> object = parseObject(*bytes))
        return *object;
    keepAside(m_path, *bytes);

    const std::optional<QByteArray> good = readAll(lastGoodPath());
    if (!good)
        return {};
    const std::optional<QJsonObject> object = parseObject(*good);
    if (!object) {
        // A damaged last-good copy is set aside too, and the store starts empty.
        keepAside(lastGoodPath(), *good);
        return {};
    }
    qCWarning(lcJsonFile).noquote() << "recovered" << m_path << "from" << lastGoodPath();
    // Back in place now: a session that changes nothing must not leave the file missing.
    if (!writeAtomically(m_path, *good))
        qCWarning(lcJsonFile).noquote() << "cannot write the recovered" << m_path;
    return *object;
}

bool JsonObjectFile::save(const QJsonObject &object) {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const QByteArray bytes = QJsonDocument(object).toJson(m_format);
    if (!writeAtomically(m_path, bytes)) {
        // The warning is logged once per run of failures; the next success logs that writing works
        // again.
        if (!m_failureReported)
            qCWarning(lcJsonFile).noquote() << "cannot write" << m_path << "(read-only or full?); changes stay in memory";
        m_failureReported = true;
        return false;
    }
    if (m_failureReported)
        qCInfo(lcJsonFile).noquote() << m_path << "is written again";
    m_failureReported = false;
    // A copy of its own, not a link: damage to one file must not reach the other.
    if (!writeAtomically(lastGoodPath(), bytes))
        qCWarning(lcJsonFile).noquote() << "cannot refresh" << lastGoodPath();
    return true;
}
