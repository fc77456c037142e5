#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

/// The digest text form of the run file: SHA-1 as five 32-bit words, eight upper-case hex digits
/// each, separated by single spaces.
QString sha1Text(const QByteArray &bytes);

/// Fills "{{ name }}" placeholders of a configuration template in one pass: every occurrence is
/// replaced by its value, and text that came from a value is never searched again, so a node
/// password that looks like a placeholder stays a password.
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

    /// The rendered text, or nullopt when a value cannot be written safely in this syntax.
    static std::optional<QString> render(const QString &text, const Values &values, Syntax syntax);
    static QString jsonEscape(const QString &value);
};
