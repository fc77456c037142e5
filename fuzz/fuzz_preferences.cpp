// The host's preferences file as it may be found on disk: any bytes load without a crash, a
// damaged file is moved aside whole, and a write keeps every text the file held.
#include "FuzzSupport.h"
#include "host/FilePreferences.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

POMAREL_FUZZ_INIT

namespace {

// A missing or unreadable file reads as empty bytes, so an empty input passes the check below even
// if no .corrupt file was made.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString path = fuzz::scratchFile(QStringLiteral("prefs.json"));
    // The scratch folder is shared by every run, so files left by the previous input are removed
    // first.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".corrupt"));
    const QByteArray input = fuzz::bytes(data, size);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(input);
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(input, &error);
    // Only a JSON object counts as valid; an array or a bare value counts as damaged.
    const bool valid = error.error == QJsonParseError::NoError && doc.isObject();

    // The check right after expects the constructor itself to have moved a damaged file aside.
    FilePreferences prefs(path);
    if (!valid)
        fuzz::check(readAll(path + QStringLiteral(".corrupt")) == input, "a damaged file is kept whole");
    // For invalid input object() is empty, so both loops check nothing.
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.value().isString())
            fuzz::check(prefs.getString(it.key()) == it.value().toString(), "a stored text reads", it.key());

    fuzz::check(prefs.setString(QStringLiteral("themeMode"), QStringLiteral("dark")), "a write succeeds");
    // A fresh instance reads from disk, so the write must have reached the file.
    FilePreferences again(path);
    fuzz::check(again.getString(QStringLiteral("themeMode")) == QStringLiteral("dark"), "a written text reads back");
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.value().isString() && it.key() != QStringLiteral("themeMode"))
            fuzz::check(again.getString(it.key()) == it.value().toString(), "a write keeps the other texts",
                        it.key());
    return 0;
}
