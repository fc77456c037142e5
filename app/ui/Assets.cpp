/*
 * Maps the image names pages use to URLs of shipped pictures. Names under images/flags/ carry a
 * country code, which is checked against a pattern and then looked up among the system's SVG
 * flags, with a generic flag as fallback. Other images/ names are looked up as SVG, then PNG,
 * among the compiled-in resources. localPath gives the same answer as a path that file readers
 * take, rewriting a qrc URL to its ':' form.
 */
#include "ui/Assets.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace Assets {

namespace {
const QString resourceDir = QStringLiteral(":/Pomarel/Ui/images/");
const QString flagPrefix = QStringLiteral("images/flags/");
} // namespace

QString flagsDir() {
    return QStringLiteral("/usr/share/iso-flags-svg/country-4x3");
}

QUrl flagUrl(const QString &code) {
    // The code comes from the service; only a plain code may reach a file name.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,40}$"));
    if (!plain.match(code).hasMatch())
        return {};
    QString name = code.toLower();
    // uk is not an ISO country code; the flag files name that country gb.
    if (name == QLatin1String("uk"))
        name = QStringLiteral("gb");
    const QString file = flagsDir() + '/' + name + ".svg";
    if (QFileInfo::exists(file))
        return QUrl::fromLocalFile(file);
    const QString generic = flagsDir() + "/_generic.svg";
    if (QFileInfo::exists(generic))
        return QUrl::fromLocalFile(generic);
    return {};
}

QUrl url(const QString &name) {
    QString rest = name;
    if (rest.startsWith(QLatin1String("assets/")))
        rest = rest.mid(7);
    // Everything before the first dot: 'assets/images/lead1.png' gives rest 'images/lead1.png' and
    // base 'images/lead1', so the given extension is dropped and the loop below tries its own.
    const QString base = rest.section('.', 0, 0);
    if (rest.startsWith(flagPrefix))
        return flagUrl(base.mid(flagPrefix.size()));
    // A stem containing '..' is refused, so it cannot climb out of the resource directory.
    if (!rest.startsWith(QLatin1String("images/")) || base.contains(QLatin1String("..")))
        return {};
    const QString stem = base.mid(7);
    for (const char *ext : {".svg", ".png"}) {
        const QString file = resourceDir + stem + QLatin1String(ext);
        if (QFileInfo::exists(file))
            return QUrl(QStringLiteral("qrc") + file);
    }
    return {};
}

QString localPath(const QString &name) {
    const QUrl found = url(name);
    if (found.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + found.path();
    return found.toLocalFile();
}

} // namespace Assets
