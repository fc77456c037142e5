// The settings groups as stored texts: whatever a preferences file holds under a group's key
// reads as an object (or the defaults), and a damaged text is kept aside, never lost.
#include "FuzzSupport.h"
#include "common/Settings.h"
#include "host/FilePreferences.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

POMAREL_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The input is up to three texts separated by NUL bytes: the node, user and system groups.
    const QList<QByteArray> parts = fuzz::bytes(data, size).split('\0');
    const QString keys[] = {QStringLiteral("nodeSettings"), QStringLiteral("userSettings"),
                            QStringLiteral("systemSettings")};
    QJsonObject file;
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        file.insert(keys[i], QString::fromUtf8(parts[i]));
    // The groups as they sit in the host's preferences file.
    const QString path = fuzz::scratchFile(QStringLiteral("settings.json"));
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        out.write(QJsonDocument(file).toJson(QJsonDocument::Compact));
    }
    FilePreferences prefs(path);

    Settings settings(prefs);
    settings.getNode();
    settings.getUser();
    const QVariant lan = settings.getNode(QStringLiteral("nodeAllowLanConnect"));
    settings.getSystem(QStringLiteral("globalInitTime")).toLongLong();
    // A damaged group is kept aside before a write replaces it.
    settings.setNode(QStringLiteral("nodeAllowLanConnect"), !lan.toBool());
    fuzz::check(settings.getNode(QStringLiteral("nodeAllowLanConnect")).toBool() == !lan.toBool(),
                "a setting reads back");
    const QString nodeText = file.value(keys[0]).toString();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(nodeText.toUtf8(), &error);
    if (!nodeText.isEmpty() && !(error.error == QJsonParseError::NoError && doc.isObject())) {
        bool kept = false;
        for (const QString &name : {QStringLiteral(".corrupt"), QStringLiteral(".corrupt.2")})
            kept = kept || prefs.getString(keys[0] + name) == nodeText;
        fuzz::check(kept, "a damaged group is kept aside", nodeText);
    }
    return 0;
}
