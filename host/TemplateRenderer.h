#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

/// Fills "{{ name }}" placeholders of a configuration template in one pass: every occurrence is
/// replaced by its value, and text that came from a value is never searched again, so a node
/// password that looks like a placeholder stays a password.
///
/// A part between "{{ #name }}" and "{{ /name }}" stays only when the value `name` is "true";
/// otherwise it is dropped with its markers. A list placeholder (JSON only) stands for the
/// elements of a JSON array: its values as JSON strings, separated by commas.
class TemplateRenderer {
public:
    enum class Syntax {
        /// Values sit inside JSON strings: they are escaped as JSON string content.
        json,
        /// Values are single config-line words: a value holding a line break, a control character
        /// or "#" would start a new directive or a comment, so such a value refuses the render.
        configLine,
    };
    using Values = QList<QPair<QString, QString>>;
    using Lists = QList<QPair<QString, QStringList>>;

    /// The rendered text, or nullopt when a value cannot be written safely in this syntax or a
    /// part marker has no end.
    static std::optional<QString> render(const QString &text, const Values &values, Syntax syntax,
                                         const Lists &lists = {});
    static QString jsonEscape(const QString &value);
};
