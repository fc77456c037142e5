/*
 * Answers the node endpoints and builds each account's view of the seed's node groups. nodeGroups
 * copies every seeded group and node, fills demo nodes with the options' connection fields and
 * adds connect_status and is_collected to each node. ServiceState::globalData and subscription
 * both read its result. The endpoints change only the caller's Account, which ServiceState::handle
 * passes in while holding the account book's lock; subscription takes that lock itself before
 * calling nodeGroups. findNode and nodeGroups read the seed without a lock.
 */
#include "Nodes.h"

#include "Accounts.h"
#include "ServiceState.h"

#include <QUrl>

using namespace Service;

Nodes::Nodes(ServiceState &service)
    : m_service(service) {}

void Nodes::addRoutes(Routes &routes) {
    routes.post(QStringLiteral("/user/node/on-connect"), handlerOf(this, &Nodes::onConnect));
    routes.post(QStringLiteral("/user/node/collect"), handlerOf(this, &Nodes::onCollect));
    routes.post(QStringLiteral("/user/activity/check-in"), handlerOf(this, &Nodes::onCheckIn));
}

// Scans every group in seed order and returns the first node whose node_id matches. An empty
// object means no such node, which onConnect and onCollect turn into their not-found error.
QJsonObject Nodes::findNode(int nodeId) const {
    for (const QJsonValue &g : m_service.seed().value(QStringLiteral("node_group_list")).toArray())
        for (const QJsonValue &n : g.toObject().value(QStringLiteral("node_list")).toArray())
            if (n.toObject().value(QStringLiteral("node_id")).toInt() == nodeId)
                return n.toObject();
    return {};
}

QJsonArray Nodes::nodeGroups(const Account &account) const {
    const Accounts &accounts = m_service.accounts();
    const DevServerOptions &options = m_service.options();
    // noTime and exhausted are computed once per call, so every node in this answer is judged
    // against the same state of the account.
    const bool noTime = accounts.vipSeconds(account) <= 0;
    const bool exhausted = accounts.flowExhausted(account);
    QJsonArray groups;
    for (const QJsonValue &gv : m_service.seed().value(QStringLiteral("node_group_list")).toArray()) {
        QJsonObject group = gv.toObject();
        const bool demo = group.value(QStringLiteral("_demo_node")).toBool();
        QJsonArray nodes;
        for (const QJsonValue &nv : group.value(QStringLiteral("node_list")).toArray()) {
            QJsonObject node = nv.toObject();
            // Nodes in a group marked _demo_node get their address, port, password and SNI from
            // the server options instead of the seed. An empty nodeSni falls back to the host.
            if (demo) {
                node.insert(QStringLiteral("server_ip"), options.nodeHost);
                node.insert(QStringLiteral("server_port"), options.nodePort);
                node.insert(QStringLiteral("password"), options.nodePassword);
                node.insert(QStringLiteral("ssl_sni"),
                            options.nodeSni.isEmpty() ? options.nodeHost : options.nodeSni);
            }
            const int minLevel = node.value(QStringLiteral("_min_level")).toInt();
            const double rate = node.value(QStringLiteral("flow_calc_rate")).toDouble();
            QString status = node.value(QStringLiteral("_fixed_status")).toString();
            // A seeded _fixed_status wins outright. Otherwise the first matching rule decides: no
            // VIP time on a node with _min_level above 0, then a level below _min_level, then
            // exhausted flow on a node with a positive flow_calc_rate. Example: an account at
            // level 0 with no time gets BAN_NO_TIME, not BAN_LOW_LEVEL, on a _min_level 1 node.
            // The same account is NORMAL on a _min_level 0 node with rate 0.
            if (status.isEmpty()) {
                if (noTime && minLevel > 0)
                    status = QStringLiteral("BAN_NO_TIME");
                else if (account.level < minLevel)
                    status = QStringLiteral("BAN_LOW_LEVEL");
                else if (exhausted && rate > 0)
                    status = QStringLiteral("BAN_FLOW_EXHAUST");
                else
                    status = QStringLiteral("NORMAL");
            }
            node.insert(QStringLiteral("connect_status"), status);
            node.insert(QStringLiteral("is_collected"),
                        account.collected.contains(node.value(QStringLiteral("node_id")).toInt()));
            nodes.append(node);
        }
        group.insert(QStringLiteral("node_list"), nodes);
        groups.append(group);
    }
    return groups;
}

QString Nodes::subscription(const QString &key) const {
    Accounts &accounts = m_service.accounts();
    // Takes the account book's lock itself because nodeGroups requires it. The key is resolved to
    // an account under the same lock.
    std::lock_guard lock(accounts.mutex());
    const Account *account = accounts.bySubscriptionKeyLocked(key);
    if (!account)
        return {};
    QStringList lines;
    for (const QJsonValue &g : nodeGroups(*account))
        for (const QJsonValue &nv : g.toObject().value(QStringLiteral("node_list")).toArray()) {
            const QJsonObject n = nv.toObject();
            // Only nodes this account may use right now become links, so each fetch of a
            // subscription follows the account's current level, time and flow.
            if (n.value(QStringLiteral("connect_status")).toString() != QLatin1String("NORMAL"))
                continue;
            // Each arg call fills the lowest remaining markers: the first pair fills %1 and %2,
            // the port fills %3 and the last pair fills %4 and %5. Password, SNI and name are
            // percent-encoded; host and port are inserted as they are.
            lines << QStringLiteral("trojan://%1@%2:%3?sni=%4#%5")
                         .arg(QString::fromLatin1(
                                  QUrl::toPercentEncoding(n.value(QStringLiteral("password")).toString())),
                              n.value(QStringLiteral("server_ip")).toString())
                         .arg(n.value(QStringLiteral("server_port")).toInt())
                         .arg(QString::fromLatin1(
                                  QUrl::toPercentEncoding(n.value(QStringLiteral("ssl_sni")).toString())),
                              QString::fromLatin1(
                                  QUrl::toPercentEncoding(n.value(QStringLiteral("name")).toString())));
        }
    // With no usable node the result is an empty string, the same as for an unknown key.
    return lines.join(QLatin1Char('\n'));
}

// ---- Endpoints -----------------------------------------------------------------------------

Reply Nodes::onConnect(const Call &call, Account &account) {
    const auto nodeId = intParam(call.params, QStringLiteral("node_id"));
    // An absent node_id or one of 0 or less is refused before the seed is searched.
    if (!nodeId || *nodeId <= 0)
        return Reply::error(40050, QStringLiteral("缺少节点参数"));
    if (findNode(int(*nodeId)).isEmpty())
        return Reply::error(40051, QStringLiteral("节点不存在"));
    // Only the last node and the time of connecting are kept. The reply is a default Reply without
    // data.
    account.lastNodeId = int(*nodeId);
    account.lastConnectAt = nowSecs();
    return {};
}

Reply Nodes::onCollect(const Call &call, Account &account) {
    const auto nodeId = intParam(call.params, QStringLiteral("node_id"));
    if (!nodeId || *nodeId <= 0)
        return Reply::error(40050, QStringLiteral("缺少节点参数"));
    if (findNode(int(*nodeId)).isEmpty())
        return Reply::error(40051, QStringLiteral("节点不存在"));
    const int id = int(*nodeId);
    // The request toggles the node. A node already in collected is removed and any other is added,
    // so calling twice with node 7 first adds it and then removes it.
    const bool nowCollected = !account.collected.contains(id);
    if (nowCollected)
        account.collected.insert(id);
    else
        account.collected.remove(id);
    // The toggle happens before globalReply, so the node groups in its data already show the new
    // is_collected. current_item_is_collected is then added on top of that data.
    Reply r = m_service.globalReply(account, call,
                                    nowCollected ? QStringLiteral("收藏成功") : QStringLiteral("已取消收藏"));
    QJsonObject data = r.data.toObject();
    data.insert(QStringLiteral("current_item_is_collected"), nowCollected);
    r.data = data;
    return r;
}

Reply Nodes::onCheckIn(const Call &call, Account &account) {
    const Accounts &accounts = m_service.accounts();
    const QString today = dayKey(nowSecs());
    // Check-in is limited per calendar key from dayKey, not per 24 hours.
    if (account.lastCheckInDay == today)
        return Reply::error(40030, QStringLiteral("今天已签到，明天再来吧~"));
    // The day and the count are recorded before the prize is chosen. An account with the
    // checkin_lose flag therefore also uses up its check-in for the day and gets a bill of zero
    // seconds.
    account.lastCheckInDay = today;
    account.checkInDays += 1;
    if (account.flags.contains(QStringLiteral("checkin_lose"))) {
        accounts.addBillLocked(account, QStringLiteral("每日签到"), 0, QStringLiteral("本次签到没获得奖励"));
        return m_service.globalReply(account, call,
                                     QStringLiteral("签到成功，很遗憾本次没获得奖励，明天再来吧~"));
    }
    const QJsonObject prize = m_service.seed().value(QStringLiteral("check_in")).toObject();
    // The seed's check_in.hours and check_in.flow_mb default to 24 and 1024. Example: hours 2
    // gives 7200 seconds, and flow_mb 512 gives 512.
    const qint64 secs = qint64(prize.value(QStringLiteral("hours")).toDouble(24) * 3600);
    const qint64 flow = qint64(prize.value(QStringLiteral("flow_mb")).toDouble(1024));
    accounts.grantLocked(account, secs, flow, 0);
    // The check-in totals grow by exactly the amounts granted here, kept apart from other grants.
    account.checkInSeconds += secs;
    account.checkInFlowMb += flow;
    const QString what = QStringLiteral("%1VIP时长和%2流量").arg(durationText(secs), gbText(flow));
    accounts.addBillLocked(account, QStringLiteral("每日签到"), secs, QStringLiteral("签到获得") + what);
    return m_service.globalReply(account, call, QStringLiteral("签到成功，获得") + what);
}
