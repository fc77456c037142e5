#pragma once

#include "DevServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <mutex>
#include <optional>

/// One call to an endpoint, whichever transport carried it.
struct Call {
    QString method; // "GET" or "POST"
    QString path;   // the real endpoint, e.g. "/user/app"
    QJsonObject params;
    QString deviceId, token, userAgent;
    QString baseUrl; // this server, for the addresses it hands out
};

/// The answer of an endpoint: the envelope {code, message, data} plus any extra top-level members.
struct Reply {
    int code = 0;
    QString message;
    QJsonValue data = QJsonObject();
    QJsonObject extra;
    QJsonObject envelope() const;
    static Reply error(int code, const QString &message);
};

/// An uploaded image kept in memory.
struct StoredImage {
    QByteArray bytes;
    QString contentType;
};

/// Everything the service knows: accounts, devices, tokens, orders, messages, codes, uploads,
/// and the seed that every new account starts from. One mutex guards all of it.
class ServiceState {
public:
    explicit ServiceState(const DevServerOptions &options);

    /// Loads the seed (the options' file, else the built-in one); false with a reason when it is unusable.
    bool load(QString *error);
    void reset();

    bool hasEndpoint(const QString &path) const;
    Reply handle(const Call &call);

    QJsonObject endpointList(const QString &baseUrl) const;
    QString payPage(const QString &orderNumber, const QString &baseUrl);
    QString confirmPayment(const QString &orderNumber);
    /// The Trojan links of a subscription, one per line; empty for an unknown subscription.
    QString subscription(const QString &key) const;
    /// Stores an upload and returns its id; empty when the store refuses it.
    QString storeImage(const QByteArray &bytes);
    std::optional<StoredImage> image(const QString &id) const;

    QString lastVerificationCode(const QString &account) const;
    bool setAccountFlag(const QString &target, const QString &flag, bool on);

    struct Account;
    struct Order;

private:
    using Handler = Reply (ServiceState::*)(const Call &, Account &);
    struct Route {
        QString method;
        Handler handler;
    };
    struct CodeTicket {
        QString code;
        qint64 sentAt = 0;
        int attempts = 0;
    };

    struct TemporaryPassword {
        QString raw, hash;
    };

    void buildRoutes();
    void logLine(const QString &line) const;
    TemporaryPassword makeTemporaryPassword() const;
    void clearLocked();
    Account *resolveLocked(const Call &call, QString *error);
    Account *findByIdentifierLocked(const QString &identifier);
    Account &createDeviceAccountLocked(const QString &deviceId, const TemporaryPassword &password,
                                       const QString &userAgent);
    Account &createAccountLocked(const QString &email, const QString &passwordHash, bool isDevice);
    QString issueTokenLocked(Account &account, const QString &deviceId);
    QString tokenForLocked(Account &account, const Call &call);
    void bindDeviceLocked(Account &account, const QString &deviceId);
    void mergeDeviceAccountLocked(Account &into, const QString &deviceId);
    void revokeOthersLocked(Account &account, const QString &keepToken, const QString &keepDevice);
    void grantLocked(Account &account, qint64 seconds, qint64 flowMb, int level);
    void addBillLocked(Account &account, const QString &title, qint64 seconds, const QString &description,
                       const QString &orderNumber = QString());
    Reply globalReply(Account &account, const Call &call, const QString &message);
    QJsonObject globalData(Account &account, const Call &call);
    QJsonObject userData(Account &account, const Call &call);
    QJsonArray nodeGroups(const Account &account) const;
    QString subscriptionKey(const Account &account) const;
    QJsonArray messagesOf(const Account &account) const;
    int unreadCount(const Account &account) const;
    QJsonObject topUnread(const Account &account) const;
    QJsonObject findNodeLocked(int nodeId) const;
    void markOrderPaidLocked(Order &order);
    qint64 vipSeconds(const Account &account) const;
    bool flowExhausted(const Account &account) const;

    // Endpoints.
    Reply onApp(const Call &, Account &);
    Reply onRenew(const Call &, Account &);
    Reply onConnect(const Call &, Account &);
    Reply onCollect(const Call &, Account &);
    Reply onCheckIn(const Call &, Account &);
    Reply onMessageList(const Call &, Account &);
    Reply onSetOneRead(const Call &, Account &);
    Reply onSetAllRead(const Call &, Account &);
    Reply onBillList(const Call &, Account &);
    Reply onFlowRecord(const Call &, Account &);
    Reply onFeedback(const Call &, Account &);
    Reply onOrderCreate(const Call &, Account &);
    Reply onOrderDetail(const Call &, Account &);
    Reply onRedeem(const Call &, Account &);
    Reply onCheckRegistered(const Call &, Account &);
    Reply onRegister(const Call &, Account &);
    Reply onLogin(const Call &, Account &);
    Reply onFetchCode(const Call &, Account &);
    Reply onResetPassword(const Call &, Account &);
    Reply onChangePassword(const Call &, Account &);

    const DevServerOptions m_options;
    QHash<QString, Route> m_routes;

    mutable std::mutex m_mutex;
    QJsonObject m_seed;
    QHash<int, std::shared_ptr<Account>> m_accounts;
    QHash<QString, int> m_byIdentifier; // lower-cased e-mail, mobile or device label → user id
    QHash<QString, int> m_byInviteCode;
    QHash<QString, int> m_deviceAccount;   // device id → user id
    QHash<QString, int> m_tokens;          // token → user id
    QHash<QString, QString> m_deviceToken; // device id → the token handed to it
    QHash<QString, std::shared_ptr<Order>> m_orders;
    QHash<QString, CodeTicket> m_codes; // identifier → current verification code
    QHash<QString, QString> m_lastCodes;
    QHash<QString, QList<qint64>> m_failedLogins;
    QHash<QString, QSet<int>> m_redeemed; // code → user ids
    QHash<QString, StoredImage> m_images;
    QStringList m_imageOrder;
    int m_nextUserId = 10001;
    int m_nextMessageId = 100001;
};
