#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <functional>
#include <optional>

struct Account;

/// One call to an endpoint, whichever transport carried it.
struct Call {
    QString method; // "GET" or "POST"
    QString path;   // the real endpoint, e.g. "/user/app"
    QJsonObject params;
    QString deviceId, token, userAgent;
    QString baseUrl;       // this server, for the addresses it hands out
    QString clientAddress; // the peer's address as the socket reports it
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

/// An endpoint's handler. It runs with the account book locked and the caller's account resolved.
using Handler = std::function<Reply(const Call &, Account &)>;

/// A domain's member function as a handler.
template <class Domain> Handler handlerOf(Domain *domain, Reply (Domain::*method)(const Call &, Account &)) {
    return [domain, method](const Call &call, Account &account) { return (domain->*method)(call, account); };
}

/// The endpoint table each domain adds its paths to.
class Routes {
public:
    struct Route {
        QString method;
        Handler handler;
        bool changesState = true;
        bool freshAccount = false; // its caller gets a new temporary account, signed in or not
    };
    /// A read: answering it twice changes nothing.
    void read(const QString &path, Handler handler);
    /// A GET that changes state all the same (it creates something).
    void getChanging(const QString &path, Handler handler);
    /// A GET that starts the device over: the handler gets a new temporary account whoever calls.
    void renewing(const QString &path, Handler handler);
    void post(const QString &path, Handler handler);
    const Route *find(const QString &path) const;

private:
    QHash<QString, Route> m_routes;
};

// Parameter readers and texts every domain shares.
namespace Service {

constexpr qint64 kDay = 86400;

std::optional<qint64> intParam(const QJsonObject &params, const QString &key);
QString strParam(const QJsonObject &params, const QString &key);
std::optional<bool> boolParam(const QJsonObject &params, const QString &key);
QString withoutSpaces(QString s);
bool isEmail(const QString &s);
bool isMobile(const QString &s);
bool passwordAcceptable(const QString &p);

qint64 nowSecs();
/// Dates and times the users read are the service's local time, UTC+8.
QDateTime serviceTime(qint64 secs);
QString dayKey(qint64 secs);
QString timeText(qint64 secs);
QString gbText(qint64 mb);
QString durationText(qint64 secs);

/// A seed value as it is sent: members beginning with "_" dropped, "{base}" replaced.
QJsonValue published(const QJsonValue &v, const QString &baseUrl);
/// Writes one line to the service log (standard error).
void writeLine(const QString &line);

} // namespace Service
