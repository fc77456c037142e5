#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantMap>
#include <optional>

/// JSON straight to and from the variant records the pages read. The global data body runs to
/// megabytes with thousands of nodes; reading it this way skips the intermediate JSON document and
/// shares one copy of every repeated key. The values match what Qt's own reader gives: objects as
/// QVariantMap, arrays as QVariantList, integers that fit as qint64, other numbers as double,
/// null as a nullptr variant.
namespace Json {
/// The value of a complete JSON text (RFC 8259, nesting limited), or none when it is not JSON.
std::optional<QVariant> parse(QStringView text);
/// The object of a JSON text, or none when the text is not JSON or holds another value.
std::optional<QVariantMap> parseObject(QStringView text);
/// `text` as a JSON string literal, quotes included.
QString quoted(QStringView text);
/// Appends the literal to `out`, growing it once.
void appendQuoted(QString &out, QStringView text);
} // namespace Json
