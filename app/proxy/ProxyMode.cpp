/*
 * Maps a proxy mode number to its display name; null, non-numeric and unknown modes all get the
 * smart mode's name.
 */
#include "proxy/ProxyMode.h"

#include "common/Tools.h"

QString ProxyMode::parseName(const QVariant &mode) {
    const QString fallback = QStringLiteral("智能代理");
    if (Tools::isNullValue(mode) || !Tools::isNumber(mode))
        return fallback;
    switch (mode.toLongLong()) {
    case smart:
        return fallback;
    case foreignIp:
        return QStringLiteral("国外IP代理");
    case global:
        return QStringLiteral("全局代理");
    case manual:
        return QStringLiteral("手动代理");
    default:
        return fallback;
    }
}
