#pragma once

#include "Accounts.h"
#include "DevServer.h"
#include "Endpoint.h"
#include "Inbox.h"
#include "Nodes.h"
#include "Store.h"

#include <QJsonObject>
#include <QString>
#include <optional>

/// Everything the service knows, split by domain (see README.md, "Domains and locks"): the seed
/// that every new account starts from, the endpoint table, and one object per domain. This
/// class routes a call to its domain and assembles the global data that several domains answer with.
class ServiceState {
public:
    explicit ServiceState(const DevServerOptions &options);

    /// Loads the seed (the options' file, else the built-in one); false with a reason when it is unusable.
    /// Runs before the server serves: afterwards the seed is only read, without a lock.
    bool load(QString *error);
    void reset();

    bool hasEndpoint(const QString &path) const;
    /// Whether answering the endpoint changes something (a purchase, a check-in, a new account).
    bool changesState(const QString &path) const;
    Reply handle(const Call &call);

    QJsonObject endpointList(const QString &baseUrl) const;
    QString payPage(const QString &orderNumber, const QString &baseUrl) const;
    QString confirmPayment(const QString &orderNumber);
    /// The Trojan links of a subscription, one per line; empty for an unknown subscription.
    QString subscription(const QString &key) const;
    /// Stores an upload and returns its id; empty when the store refuses it.
    QString storeImage(const QByteArray &bytes);
    std::optional<StoredImage> image(const QString &id) const;

    QString lastVerificationCode(const QString &account) const;
    bool setAccountFlag(const QString &target, const QString &flag, bool on);

    // For the domains.
    const DevServerOptions &options() const { return m_options; }
    const QJsonObject &seed() const { return m_seed; }
    Accounts &accounts() { return m_accounts; }
    const Accounts &accounts() const { return m_accounts; }
    Nodes &nodes() { return m_nodes; }
    Inbox &inbox() { return m_inbox; }
    const Inbox &inbox() const { return m_inbox; }
    /// The global data answer for `account`; code 30012 when the account is flagged abnormal.
    /// Caller holds the account book's lock.
    Reply globalReply(Account &account, const Call &call, const QString &message);
    void logLine(const QString &line) const;

private:
    QJsonObject globalData(Account &account, const Call &call);
    Reply onApp(const Call &, Account &);

    const DevServerOptions m_options;
    QJsonObject m_seed;
    Accounts m_accounts;
    Nodes m_nodes;
    Store m_store;
    Inbox m_inbox;
    Routes m_routes;
};
