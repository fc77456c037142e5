/*
 * Translates a connect_status code into the Chinese message shown to the user; matching is exact
 * and case-sensitive, so "normal" or an unknown code yields nullopt.
 */
#include "common/NodeConnectStatus.h"

namespace NodeConnectStatus {

std::optional<QString> parseReason(const QString &code) {
    if (code == QLatin1String("NORMAL"))
        return QStringLiteral("正常");
    if (code == QLatin1String("BAN_NO_TIME"))
        return QStringLiteral("VIP已到期，无法使用节点。");
    if (code == QLatin1String("BAN_LOW_LEVEL"))
        return QStringLiteral("当前套餐无法使用高级节点。");
    if (code == QLatin1String("BAN_FLOW_EXHAUST"))
        return QStringLiteral("流量已耗尽，无法使用倍率节点。");
    return std::nullopt;
}

} // namespace NodeConnectStatus
