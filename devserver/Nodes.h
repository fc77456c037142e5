#pragma once

#include "Endpoint.h"

#include <QJsonArray>

class ServiceState;

/// Nodes and the daily check-in: the node groups as one account sees them, connect reports,
/// favourites, check-in and subscription links. It keeps no state of its own: what it changes
/// belongs to the caller's account, under the account book's lock.
class Nodes {
public:
    explicit Nodes(ServiceState &service);

    void addRoutes(Routes &routes);
    /// The node groups with each node's status for this account. Caller holds the account book's lock.
    QJsonArray nodeGroups(const Account &account) const;
    /// The Trojan links of a subscription, one per line; empty for an unknown subscription.
    QString subscription(const QString &key) const;

private:
    QJsonObject findNode(int nodeId) const;

    Reply onConnect(const Call &, Account &);
    Reply onCollect(const Call &, Account &);
    Reply onCheckIn(const Call &, Account &);

    ServiceState &m_service;
};
