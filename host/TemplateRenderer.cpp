/*
 * Fills "{{ name }}" placeholders with values, escaped for JSON or checked for a config line. "{{
 * #part }} … {{ /part }}" sections are kept only when a value pair (part, "true") exists and are
 * cut otherwise. Placeholders are scanned left to right, unknown names stay as written, and any
 * failure returns nullopt.
 */
#include "host/TemplateRenderer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

QString TemplateRenderer::jsonEscape(const QString &value) {
    // Qt's writer does the escaping; strip the array brackets and the quotes around the string.
    const QByteArray doc = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The value a"b becomes the 8 characters ["a\"b"]; dropping two characters at each end leaves
    // a\"b.
    return QString::fromUtf8(doc.mid(2, doc.size() - 4));
}

namespace {

// Refuses control characters (tab and newline included), DEL, '#', U+2028 and U+2029. One refused
// value fails the whole render.
bool safeConfigWord(const QString &value) {
    for (const QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('#') || c == QChar(0x2028) ||
            c == QChar(0x2029))
            return false;
    return true;
}

} // namespace

std::optional<QString> TemplateRenderer::render(const QString &text, const Values &values, Syntax syntax,
                                                const Lists &lists) {
    QHash<QString, QString> byName;
    for (const auto &[name, value] : values) {
        if (syntax == Syntax::configLine && !safeConfigWord(value))
            return std::nullopt;
        // With duplicate names the last value wins in the lookup. JSON values get no surrounding
        // quotes, so the template supplies them.
        byName.insert(name, syntax == Syntax::json ? jsonEscape(value) : value);
    }
    for (const auto &[name, items] : lists) {
        // A list has no safe form on a config line.
        if (syntax != Syntax::json)
            return std::nullopt;
        QStringList quoted;
        for (const QString &item : items)
            quoted << QLatin1Char('"') + jsonEscape(item) + QLatin1Char('"');
        byName.insert(name, quoted.join(QStringLiteral(", ")));
    }
    const QLatin1String openMark("{{ ");
    const QLatin1String closeMark(" }}");
    QString out;
    out.reserve(text.size());
    QStringList openParts;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(openMark, pos);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(closeMark, open + openMark.size());
        if (close < 0)
            break;
        // Spaces inside the marks are not trimmed, so "{{  a }}" looks up " a". A lone "#" falls
        // through to the ordinary lookup.
        const QString name = text.mid(open + openMark.size(), close - open - openMark.size());
        const qsizetype after = close + closeMark.size();
        if (name.startsWith(QLatin1Char('#')) && name.size() > 1) {
            out += text.mid(pos, open - pos);
            const QString part = name.mid(1);
            if (values.contains({part, QStringLiteral("true")})) {
                openParts << part;
                pos = after;
                continue;
            }
            const QString end = openMark + QLatin1Char('/') + part + closeMark;
            // A skipped section ends at the first matching closing mark, with no count of nested
            // sections of the same name; without one the render fails.
            const qsizetype endAt = text.indexOf(end, after);
            if (endAt < 0)
                return std::nullopt;
            pos = endAt + end.size();
            continue;
        }
        // A closing mark ends only the innermost kept section. Any other "/name" goes to the
        // lookup and is usually kept as text.
        if (name.startsWith(QLatin1Char('/')) && !openParts.isEmpty() && openParts.last() == name.mid(1)) {
            openParts.removeLast();
            out += text.mid(pos, open - pos);
            pos = after;
            continue;
        }
        auto it = byName.constFind(name);
        if (it == byName.constEnd()) {
            // Not one of ours: keep the text as it is.
            out += text.mid(pos, open + openMark.size() - pos);
            // Resuming right after the opening mark lets a real placeholder inside be found: in
            // "{{ x {{ a }}" the unknown name "x {{ a" is skipped and "{{ a }}" is then filled.
            pos = open + openMark.size();
            continue;
        }
        out += text.mid(pos, open - pos);
        out += *it;
        pos = after;
    }
    // A kept section left without its closing mark fails the render. Otherwise the text after the
    // last placeholder is copied.
    if (!openParts.isEmpty())
        return std::nullopt;
    out += text.mid(pos);
    return out;
}
