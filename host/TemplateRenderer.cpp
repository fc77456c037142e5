#include "host/TemplateRenderer.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

QString sha1Text(const QByteArray &bytes) {
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    QStringList words;
    for (int i = 0; i < 5; ++i) {
        const auto *p = reinterpret_cast<const uchar *>(digest.constData() + i * 4);
        const quint32 word = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
        words << QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0')).toUpper();
    }
    return words.join(QLatin1Char(' '));
}

QString TemplateRenderer::jsonEscape(const QString &value) {
    // Qt's writer does the escaping; strip the array brackets and the quotes around the string.
    const QByteArray doc = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(doc.mid(2, doc.size() - 4));
}

namespace {

bool safeConfigWord(const QString &value) {
    for (const QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('#') || c == QChar(0x2028) ||
            c == QChar(0x2029))
            return false;
    return true;
}

} // namespace

std::optional<QString> TemplateRenderer::render(const QString &text, const Values &values, Syntax syntax) {
    QHash<QString, QString> byName;
    for (const auto &[name, value] : values) {
        if (syntax == Syntax::configLine && !safeConfigWord(value))
            return std::nullopt;
        byName.insert(name, syntax == Syntax::json ? jsonEscape(value) : value);
    }
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1String("{{ "), pos);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1String(" }}"), open + 3);
        if (close < 0)
            break;
        const QString name = text.mid(open + 3, close - open - 3);
        auto it = byName.constFind(name);
        if (it == byName.constEnd()) {
            // Not one of ours: keep the text as it is.
            out += text.mid(pos, open + 3 - pos);
            pos = open + 3;
            continue;
        }
        out += text.mid(pos, open - pos);
        out += *it;
        pos = close + 3;
    }
    out += text.mid(pos);
    return out;
}
