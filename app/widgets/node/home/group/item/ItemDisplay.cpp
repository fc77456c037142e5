/*
 * Turns a node's raw fields into what its row shows: the rate caption, the load figure's colour
 * and the star image. Each function is pure and reads only its arguments.
 */
#include "ItemDisplay.h"

#include "common/Tools.h"


namespace ItemDisplay {

QString rateText(const QVariant &flowCalcRate) {
    // A missing or non-numeric rate counts as 0, so it also reads "无".
    const double rate = Tools::isNumber(flowCalcRate) ? flowCalcRate.toDouble() : 0.0;
    if (rate == 0.0)
        return QStringLiteral("无");
    return QString::number(rate) + QLatin1Char('x');
}

QColor loadColor(const QString &loadState, const QString &loadSpeed) {
    if (loadSpeed != QLatin1String("-")) {
        if (loadState == QLatin1String("HIGH"))
            return QColor(0xFF15C073);
        if (loadState == QLatin1String("NORMAL"))
            return QColor(0xFFF79900);
        if (loadState == QLatin1String("FULL"))
            return QColor(0xFFE50914);
    }
    return QColor(0xFF858585);
}

QString starImage(bool isCollected) {
    return isCollected ? QStringLiteral("assets/images/star_selected.png") : QStringLiteral("assets/images/star.png");
}

} // namespace ItemDisplay
