#include "ItemDisplay.h"

#include "NodeConnectStatus.h"
#include "common/Tools.h"

namespace NodeConnectStatus {

std::optional<QString> parseReason(const QString &status) {
    if (status == QLatin1String(normal))
        return QStringLiteral("正常");
    if (status == QLatin1String(banNoTime))
        return QStringLiteral("VIP已到期，无法使用节点。");
    if (status == QLatin1String(banLowLevel))
        return QStringLiteral("当前套餐无法使用高级节点。");
    if (status == QLatin1String(banFlowExhaust))
        return QStringLiteral("流量已耗尽，无法使用倍率节点。");
    return std::nullopt;
}

} // namespace NodeConnectStatus

namespace ItemDisplay {

QString rateText(const QVariant &flowCalcRate) {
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
