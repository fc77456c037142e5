#pragma once

#include "DevServer.h"
#include "Endpoint.h"

#include <QHash>
#include <condition_variable>
#include <mutex>
#include <optional>

class ServiceState;

/// The admin domain: faults switched on for tests and the loopback-only calls under "/__admin/".
/// The fault table has its own lock, never held together with another.
class Admin {
public:
    explicit Admin(ServiceState &state);

    void setFault(const QString &path, DevFault fault);
    void clearFaults();
    /// The fault for an endpoint path, the HTTP path that carried it, or "*", in that order.
    std::optional<DevFault> faultFor(const QString &path, const QString &httpPath) const;
    /// Sleeps `ms`; false as soon as the server is stopping.
    bool sleep(int ms) const;
    void setStopping(bool stopping);
    /// Forgets every account, order, code, upload and fault; the seed stays.
    void reset();

    /// The answer an endpoint gave, as the fault changes it (codeText, wrongTypes, oversizeJson);
    /// other faults leave it as it is.
    static QJsonObject disfigure(const DevFault &fault, QJsonObject envelope);
    /// Whether the fault answers in place of the endpoint (the endpoint does not run).
    static bool replacesAnswer(const DevFault &fault);

    /// What an admin call answers: an HTTP status and the envelope.
    struct Answer {
        int status = 200;
        Reply reply;
    };
    /// Runs the admin call `what` ("fault", "reset", ...) with its form or query parameters.
    Answer handle(const QString &method, const QString &what, const QHash<QString, QString> &params);

private:
    ServiceState &m_state;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_wake;
    bool m_stopping = false;
    QHash<QString, DevFault> m_faults;
};
