/*
 * Helpers shared by the pages: toasts, text trimming and masking, zero-padded countdowns, random
 * draws, and typed lookups along key paths in nested QVariantMaps, where an absent or null value
 * yields the caller's default. Datetime gives epoch seconds and clock strings, and Numeric parses
 * hexadecimal text.
 */
#include "common/Tools.h"

#include "common/Logger.h"
#include "platform/UiServices.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace Tools {

// Empty text shows nothing and returns false; otherwise it logs a shortened copy and returns true
// even when no toast service is given.
bool showToast(ToastService *toasts, const QString &text, int autoHideMs) {
    if (text.isEmpty())
        return false;
    Logger::of("/common/Tools").log("展示Toast: " + cutText(text, toastMaxChars));
    if (toasts)
        toasts->show(text, autoHideMs);
    return true;
}

QString cutText(const QString &text, qsizetype maxChars) {
    if (text.size() <= maxChars)
        return text;
    // A negative limit keeps nothing. A cut that would split a surrogate pair drops one more
    // character, so "ab😀" at limit 3 gives "ab…".
    qsizetype keep = std::max<qsizetype>(maxChars, 0);
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QStringLiteral("…");
}

QString maskLink(const QString &link) {
    static const QRegularExpression head(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*:)(//([^/?#]*))?"));
    QString kept;
    QString rest = link;
    if (const QRegularExpressionMatch m = head.match(link); m.hasMatch()) {
        kept = m.captured(1);
        if (m.capturedLength(2) > 0) {
            const QString authority = m.captured(3);
            kept += QStringLiteral("//") + authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
        }
        rest = link.mid(m.capturedEnd(0));
    }
    if (rest.isEmpty())
        return kept;
    constexpr qsizetype fewChars = 6;
    return kept + cutText(rest, std::min(fewChars, rest.size() / 3));
}

QString formatNumZero(qint64 n) {
    // Pads a single digit to two: 7 gives "07" and -5 gives "-05"; larger values print as they
    // are.
    const qint64 magnitude = n < 0 ? -n : n;
    if (magnitude < 10)
        return (n < 0 ? QStringLiteral("-0") : QStringLiteral("0")) + QString::number(magnitude);
    return QString::number(n);
}

QString secondsCountDown(qint64 seconds) {
    seconds = std::max<qint64>(0, seconds);
    // Up to an hour shows minutes and seconds, so 3600 gives "60:00", while 3661 gives "1:01:01";
    // negative input counts as 0.
    if (seconds <= 3600)
        return QString::number(seconds / 60) + ':' + formatNumZero(seconds % 60);
    return QString::number(seconds / 3600) + ':' + formatNumZero(seconds % 3600 / 60) + ':' +
           formatNumZero(seconds % 60);
}

int randInt(int low, int high) {
    if (high <= low)
        return low;
    // bounded excludes high, so randInt(1, 4) returns 1, 2 or 3.
    return QRandomGenerator::system()->bounded(low, high);
}

bool isNullValue(const QVariant &v) {
    return !v.isValid() || v.typeId() == QMetaType::Nullptr;
}

bool isNumber(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool keyExists(const QVariantMap &map, const QStringList &path) {
    if (path.isEmpty())
        return true;
    const QVariantMap *current = &map;
    QVariantMap holder;
    // Walks every segment but the last, each of which must be a non-null map; the last key only
    // needs to exist, even when its value is null.
    for (qsizetype i = 0; i + 1 < path.size(); ++i) {
        auto it = current->constFind(path[i]);
        if (it == current->constEnd() || isNullValue(*it) || it->typeId() != QMetaType::QVariantMap)
            return false;
        holder = it->toMap();
        current = &holder;
    }
    return current->contains(path.last());
}

QVariant getValue(const QVariantMap &map, const QStringList &path) {
    if (path.size() == 1) { // the common case, with one lookup
        const auto it = map.constFind(path.first());
        return it == map.constEnd() || isNullValue(*it) ? QVariant() : *it;
    }
    // A longer path gives an invalid variant when any step is missing or is not a map, or when the
    // final value is null.
    if (path.isEmpty() || !keyExists(map, path))
        return {};
    QVariant v = map.value(path.first());
    for (qsizetype i = 1; i < path.size(); ++i)
        v = v.toMap().value(path[i]);
    return isNullValue(v) ? QVariant() : v;
}

QString getStringValue(const QVariantMap &map, const QStringList &path, const QString &defaultValue) {
    const QVariant v = getValue(map, path);
    if (!v.isValid())
        return defaultValue;
    // Doubles print in shortest round-trip form, so 0.1 gives "0.1"; maps and lists print as
    // compact JSON.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (v.typeId() == QMetaType::QVariantMap || v.typeId() == QMetaType::QVariantList)
        return QString::fromUtf8(QJsonDocument::fromVariant(v).toJson(QJsonDocument::Compact));
    return v.toString();
}

qint64 getIntValue(const QVariantMap &map, const QStringList &path, qint64 defaultValue) {
    const QVariant v = getValue(map, path);
    if (!isNumber(v))
        return defaultValue;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        // Fractions truncate toward zero, so 3.9 gives 3 and -3.9 gives -3; infinities and NaN
        // give the default.
        const double d = std::trunc(v.toDouble());
        // Past ±2^63 a conversion is undefined: such a number is no integer we can hold.
        constexpr double limit = 9223372036854775808.0;
        if (!std::isfinite(d) || d >= limit || d < -limit)
            return defaultValue;
        return static_cast<qint64>(d);
    }
    return v.toLongLong();
}

double getDoubleValue(const QVariantMap &map, const QStringList &path) {
    const QVariant v = getValue(map, path);
    return isNumber(v) ? v.toDouble() : 0.0;
}

bool getBoolValue(const QVariantMap &map, const QStringList &path) {
    const QVariant v = getValue(map, path);
    // Only a real bool counts: a stored 1 or a "true" string reads false.
    return v.typeId() == QMetaType::Bool && v.toBool();
}

} // namespace Tools

namespace Datetime {

qint64 time() {
    // Integer division drops the milliseconds.
    return QDateTime::currentMSecsSinceEpoch() / 1000;
}

QString timeFormattedAt(const QDateTime &at, int digits) {
    // Local "yyyy-MM-dd HH:mm:ss.ffffff"; characters 11 .. digits + 20 of it.
    const QString full = at.toString("yyyy-MM-dd HH:mm:ss.zzz") + "000";
    digits = std::clamp(digits, 0, 6);
    // With digits 3 at 08:05:09.123 this gives "08:05:09.123"; with digits 6 it pads to
    // "08:05:09.123000".
    return full.mid(11, digits + 9);
}

QString timeFormatted(int digits) {
    return timeFormattedAt(QDateTime::currentDateTime(), digits);
}

} // namespace Datetime

namespace Numeric {

std::optional<quint64> hexToInt(const QString &text) {
    // Empty text gives 0, and any non-hex character, including a sign or a "0x" prefix, gives
    // nullopt; "1F" gives 31.
    quint64 value = 0;
    for (const QChar c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c.unicode() - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c.unicode() - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c.unicode() - 'A' + 10;
        else
            return std::nullopt;
        value = (value << 4) | quint64(digit); // higher digits shift out past 16 places
    }
    return value;
}

} // namespace Numeric
