/*
 * Turns the envelope's code field into a 64-bit integer: integer and whole-number values pass,
 * strict decimal text is converted, and everything else gives none, so every reader of the
 * envelope ends up with the same code.
 */
#include "api/Envelope.h"

#include "common/Tools.h"

#include <cmath>
#include <limits>

namespace Envelope {

std::optional<qint64> code(const QVariantMap &envelope) {
    const auto it = envelope.constFind(QStringLiteral("code"));
    if (it == envelope.constEnd() || Tools::isNullValue(*it))
        return 0;
    const QVariant &v = *it;
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString();
        const qsizetype first = text.startsWith(QLatin1Char('-')) ? 1 : 0;
        if (text.size() == first)
            return std::nullopt;
        // Every character after the optional '-' must be an ASCII digit, so "+5", " 5" or "5.0"
        // are refused here rather than being passed to toLongLong.
        for (qsizetype i = first; i < text.size(); ++i)
            if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
                return std::nullopt;
        bool ok = false;
        // A run of digits too long for qint64, such as "99999999999999999999", leaves ok false and
        // gives none.
        const qint64 n = text.toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    if (!Tools::isNumber(v))
        return std::nullopt;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        // 2^63 itself does not fit; every double below it with no fraction does.
        if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) >= 9223372036854775808.0)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    // An unsigned value above qint64's maximum would not come out as itself through toLongLong, so
    // it is refused.
    if ((v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong) &&
        v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return v.toLongLong();
}

} // namespace Envelope
