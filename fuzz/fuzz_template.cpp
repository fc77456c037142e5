// The configuration templates: node fields come from the service. Whatever they hold, a JSON
// template stays the same JSON structure with the field as a string, a list stays the elements of
// one array, and a config-line template gets no new line or comment from a value. Templates with
// parts ("{{ #name }}" ... "{{ /name }}") are part of the input too.
#include "FuzzSupport.h"
#include "host/TemplateRenderer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

POMAREL_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The input: a template, a NUL byte, then the values, one "name=value" per NUL-separated part.
    const auto [templateBytes, rest] = fuzz::splitAt(fuzz::bytes(data, size), '\0');
    const QString tpl = QString::fromUtf8(templateBytes);
    TemplateRenderer::Values values;
    for (const QByteArray &part : rest.split('\0')) {
        const auto [name, value] = fuzz::splitAt(part, '=');
        values.append({QString::fromUtf8(name), QString::fromUtf8(value)});
    }

    QStringList texts;
    for (const auto &[name, value] : std::as_const(values))
        texts << value;
    TemplateRenderer::render(tpl, values, TemplateRenderer::Syntax::json, {{QStringLiteral("list"), texts}});
    if (const std::optional<QString> lines = TemplateRenderer::render(tpl, values, TemplateRenderer::Syntax::configLine)) {
        // A part left out, or its markers ("{{ #name }}"), take lines and '#' away; a value never adds one.
        fuzz::check(lines->count(QLatin1Char('\n')) <= tpl.count(QLatin1Char('\n')), "no value adds a line", *lines);
        fuzz::check(lines->count(QLatin1Char('#')) <= tpl.count(QLatin1Char('#')), "no value adds a comment", *lines);
    }

    // Every value, placed in a JSON template, is that string and nothing more.
    const QString jsonTemplate = QStringLiteral("{\"a\": \"{{ v }}\", \"b\": [\"{{ v }}\", {{ n }}]}");
    for (const auto &[name, value] : std::as_const(values)) {
        const std::optional<QString> out =
            TemplateRenderer::render(jsonTemplate, {{QStringLiteral("v"), value}, {QStringLiteral("n"), QStringLiteral("1")}},
                                     TemplateRenderer::Syntax::json);
        fuzz::check(out.has_value(), "a JSON value always renders");
        QJsonParseError error{};
        const QJsonObject root = QJsonDocument::fromJson(out->toUtf8(), &error).object();
        fuzz::check(error.error == QJsonParseError::NoError && root.keys() == QStringList{"a", "b"} &&
                        root.value(QStringLiteral("a")).toString() == value &&
                        root.value(QStringLiteral("b")).toArray().size() == 2,
                    "a value stays one JSON string", value);
    }
    // A list of them is the elements of one JSON array, in order.
    const std::optional<QString> listed = TemplateRenderer::render(QStringLiteral("[{{ l }}]"), {},
                                                                   TemplateRenderer::Syntax::json,
                                                                   {{QStringLiteral("l"), texts}});
    fuzz::check(listed.has_value(), "a list always renders");
    const QJsonArray array = QJsonDocument::fromJson(listed->toUtf8()).array();
    fuzz::check(array.size() == texts.size(), "a list keeps its length", *listed);
    for (qsizetype i = 0; i < texts.size(); ++i)
        fuzz::check(array.at(i).toString() == texts.at(i), "a list keeps its texts", texts.at(i));
    return 0;
}
