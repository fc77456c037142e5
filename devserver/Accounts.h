#pragma once

#include "Endpoint.h"
#include "Guards.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <mutex>

class ServiceState;

/// One account: a device's temporary account or an e-mail/mobile account. Guarded by the
/// account book's lock.
struct Account {
    int userId = 0;
    QString email;
    bool isDevice = false;
    bool retired = false;
    QString passwordRaw; // a temporary account's password, which the client shows its owner
    QString passwordHash;
    QString inviteCode;
    QString subscriptionKey; // random, per account: the shareable invite code must not open the node list
    int level = 1;
    qint64 vipUntil = 0; // seconds since the epoch
    qint64 flowUsedMb = 0, flowTotalMb = 0;
    double balance = 0;
    QSet<int> collected;
    QSet<int> read;
    QList<QJsonObject> ownMessages; // newest first
    QList<QJsonObject> bills;       // newest first
    QString lastCheckInDay;
    int checkInDays = 0, invites = 0;
    qint64 checkInSeconds = 0, checkInFlowMb = 0, inviteSeconds = 0;
    QSet<QString> flags;
    QString lastValidEmail;
    int lastNodeId = 0;
    qint64 lastConnectAt = 0;
    QSet<QString> devices;
    QSet<QString> tokens;
};

/// The account book and the account endpoints (register, log in, codes, passwords, renew).
/// Every account, and everything that finds one (identifiers, invite codes, devices, tokens,
/// verification codes), sits behind one mutex: nearly every call reads and writes its caller's
/// account, and binding, inviting and revoking touch two accounts and the indexes at once.
/// Functions ending in "Locked" expect that mutex held.
class Accounts {
public:
    explicit Accounts(ServiceState &service);

    void addRoutes(Routes &routes);
    std::mutex &mutex() { return m_mutex; }
    void clearLocked();

    /// Runs slow work (key derivation) with the book unlocked, so it holds no one else up; the
    /// caller holds the lock before and after. Accounts may change meanwhile: look yours up again.
    template <class F> auto unlocked(F work) {
        m_mutex.unlock();
        struct Relock {
            std::mutex &m;
            ~Relock() { m.lock(); }
        } relock{m_mutex};
        return work();
    }

    struct TemporaryPassword {
        QString raw, hash;
    };
    TemporaryPassword makeTemporaryPassword() const;
    /// Whether the caller's address may create one more device account now (see NewDeviceLimiter).
    bool mayCreateDevice(const Call &call);
    static Reply tooManyNewDevices();

    /// The live account of the caller's login token; null without a valid one. The device id is
    /// no proof of anything (it comes from the machine id, which every local user can read), so a
    /// caller without its token is never its device's account: it starts anew.
    Account *signedInLocked(const Call &call) const;
    /// Why a caller without a valid token gets no new temporary account (a bad device id, a full
    /// book); empty when it may.
    QString newcomerRefusalLocked(const Call &call) const;
    Account *byIdLocked(int userId) const;
    Account *findByIdentifierLocked(const QString &identifier) const;
    Account &createDeviceAccountLocked(const QString &deviceId, const TemporaryPassword &password,
                                       const QString &userAgent);
    QString tokenForLocked(Account &account, const Call &call);
    void grantLocked(Account &account, qint64 seconds, qint64 flowMb, int level) const;
    void addBillLocked(Account &account, const QString &title, qint64 seconds, const QString &description,
                       const QString &orderNumber = QString()) const;
    qint64 vipSeconds(const Account &account) const;
    bool flowExhausted(const Account &account) const;
    /// The user record of the global data.
    QJsonObject userData(Account &account, const Call &call);
    /// The live account whose subscription link ends in `key`, or null.
    const Account *bySubscriptionKeyLocked(const QString &key) const;

    // Admin.
    QString lastVerificationCode(const QString &account) const;
    bool setAccountFlag(const QString &target, const QString &flag, bool on);

private:
    struct CodeTicket {
        QString code;
        qint64 sentAt = 0;
        int attempts = 0;
    };

    Account &createAccountLocked(const QString &email, const QString &passwordHash, bool isDevice);
    QString issueTokenLocked(Account &account, const QString &deviceId);
    void bindDeviceLocked(Account &account, const QString &deviceId);
    void mergeTemporaryLocked(Account &into, int callerId);
    void revokeOthersLocked(Account &account, const QString &keepToken, const QString &keepDevice);

    Reply onRenew(const Call &, Account &);
    Reply onCheckRegistered(const Call &, Account &);
    Reply onRegister(const Call &, Account &);
    Reply onLogin(const Call &, Account &);
    Reply onFetchCode(const Call &, Account &);
    Reply onResetPassword(const Call &, Account &);
    Reply onChangePassword(const Call &, Account &);

    ServiceState &m_service;
    mutable std::mutex m_mutex;
    QHash<int, std::shared_ptr<Account>> m_accounts;
    QHash<QString, int> m_byIdentifier; // lower-cased e-mail, mobile or device label → user id
    QHash<QString, int> m_byInviteCode;
    QHash<QString, int> m_bySubscription;  // subscription key → user id
    QHash<QString, int> m_deviceAccount;   // device id → user id
    QHash<QString, int> m_tokens;          // token → user id
    QHash<QString, QString> m_deviceToken; // device id → the token handed to it
    QHash<QString, CodeTicket> m_codes;    // identifier → current verification code
    QHash<QString, QString> m_lastCodes;
    QHash<QString, QList<qint64>> m_failedLogins;
    int m_nextUserId = 10001;
    NewDeviceLimiter m_newDevices;
};
