#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

class ToastService;

/// Small routines every module uses: the toast, random draws, MD5, and the value accessors that
/// read nested maps (global data, settings) along a key path with a default.
namespace Tools {

/// Shows `text` as a toast; an empty text shows nothing and gives false. The log gets the text as
/// the toast shows it (cut at `toastMaxChars`).
bool showToast(ToastService *toasts, const QString &text, int autoHideMs = 2000);

/// The most characters of a text a toast shows: a longer one (a 200 kB payment address in a
/// "could not open" message) would be laid out whole, taller than any screen.
inline constexpr qsizetype toastMaxChars = 200;
/// `text` cut to at most `maxChars` characters followed by "…" when it is longer; a character
/// outside the Basic Multilingual Plane is never split.
QString cutText(const QString &text, qsizetype maxChars);

/// A link that is a key to something (a subscription link: whoever holds it reads the account's
/// nodes) as it may be logged or shown: the scheme and host, and a few characters of the rest,
/// never more than a third of it ("https://api.example/sub/0…").
QString maskLink(const QString &link);

/// A uniformly random n with low <= n < high, from a fresh draw of the system generator.
int randInt(int low, int high);

/// MD5 of the UTF-8 bytes, 32 lower-case hexadecimal characters.
QString strToMd5(const QString &text);

/// True when every key but the last leads to a non-null map and the last key is present.
bool keyExists(const QVariantMap &map, const QStringList &path);
/// The value at the path; an invalid QVariant when the path is missing or the value is null.
QVariant getValue(const QVariantMap &map, const QStringList &path);
/// The value's text form (numbers in decimal); the default when missing or null.
QString getStringValue(const QVariantMap &map, const QStringList &path, const QString &defaultValue = {});
/// The number truncated toward zero; the default when missing, null or not a number.
qint64 getIntValue(const QVariantMap &map, const QStringList &path, qint64 defaultValue = 0);
/// The number as a real; 0 when missing, null or not a number.
double getDoubleValue(const QVariantMap &map, const QStringList &path);
/// The boolean; false when missing, null or not a boolean.
bool getBoolValue(const QVariantMap &map, const QStringList &path);

/// A countdown's text: up to 3600 seconds "M:SS" (minutes not padded, so 3600 gives "60:00"),
/// above "H:MM:SS"; a negative count reads as 0.
QString secondsCountDown(qint64 seconds);
/// `n` with a leading "0" when its absolute value has one digit ("05", "-05", "12").
QString formatNumZero(qint64 n);

bool isNullValue(const QVariant &v);
bool isNumber(const QVariant &v);

} // namespace Tools

/// Clock readings in the forms the pages log and show.
namespace Datetime {
/// Whole seconds since the epoch.
qint64 time();
/// Local time of day "HH:mm:ss." followed by `digits` fraction digits (0 to 6).
QString timeFormatted(int digits = 3);
/// The same text for a given local date-time (for tests).
QString timeFormattedAt(const class QDateTime &at, int digits = 3);
} // namespace Datetime

namespace Numeric {
inline constexpr const char *invalidHexMessage = "Invalid hexadecimal value";
/// Reads unsigned hexadecimal digits, most significant first; nullopt on any other character.
/// Digits more than 16 places from the end contribute nothing.
std::optional<quint64> hexToInt(const QString &text);
} // namespace Numeric
