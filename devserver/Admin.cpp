#include "Admin.h"

#include "ServiceState.h"

#include <algorithm>

namespace {

constexpr int kMaxFaultDelayMs = 120000;

DevFault::Body bodyFromName(const QString &name, bool *ok) {
    *ok = true;
    if (name.isEmpty() || name == QLatin1String("normal"))
        return DevFault::Body::normal;
    if (name == QLatin1String("not_json"))
        return DevFault::Body::notJson;
    if (name == QLatin1String("json_null"))
        return DevFault::Body::jsonNull;
    if (name == QLatin1String("drop"))
        return DevFault::Body::drop;
    if (name == QLatin1String("undecryptable"))
        return DevFault::Body::undecryptable;
    *ok = false;
    return DevFault::Body::normal;
}

} // namespace

Admin::Admin(ServiceState &state)
    : m_state(state) {}

void Admin::setFault(const QString &path, DevFault fault) {
    fault.delayMs = std::clamp(fault.delayMs, 0, kMaxFaultDelayMs);
    std::lock_guard lock(m_mutex);
    m_faults.insert(path, fault);
}

void Admin::clearFaults() {
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

std::optional<DevFault> Admin::faultFor(const QString &path, const QString &httpPath) const {
    std::lock_guard lock(m_mutex);
    for (const QString &key : {path, httpPath, QStringLiteral("*")}) {
        if (key.isEmpty())
            continue;
        const auto it = m_faults.constFind(key);
        if (it != m_faults.constEnd())
            return *it;
    }
    return std::nullopt;
}

bool Admin::sleep(int ms) const {
    std::unique_lock lock(m_mutex);
    if (ms > 0)
        m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
    return !m_stopping;
}

void Admin::setStopping(bool stopping) {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = stopping;
    }
    m_wake.notify_all();
}

void Admin::reset() {
    clearFaults();
    m_state.reset();
}

Admin::Answer Admin::handle(const QString &method, const QString &what, const QHash<QString, QString> &params) {
    Answer answer;
    if (what == QLatin1String("verification-code")) {
        answer.reply.data =
            QJsonObject{{QStringLiteral("code"), m_state.lastVerificationCode(params.value("account"))}};
        return answer;
    }
    if (what == QLatin1String("fault")) {
        const QString path = params.value("path");
        bool ok = !path.isEmpty();
        DevFault fault;
        fault.delayMs = std::clamp(params.value("delay_ms").toInt(), 0, kMaxFaultDelayMs);
        fault.httpStatus = params.value("status").toInt();
        bool known = false;
        fault.body = bodyFromName(params.value("body"), &known);
        if (!ok || !known || (fault.httpStatus != 0 && (fault.httpStatus < 100 || fault.httpStatus > 599)))
            answer.reply = Reply::error(
                1,
                QStringLiteral("fault needs path, and body in normal|not_json|json_null|drop|undecryptable"));
        else
            setFault(path, fault);
    } else if (what == QLatin1String("clear-faults")) {
        clearFaults();
    } else if (what == QLatin1String("account-flag")) {
        if (!m_state.setAccountFlag(params.value("target"), params.value("flag"),
                                    params.value("on") != QLatin1String("0")))
            answer.reply = Reply::error(
                1, QStringLiteral("unknown account or flag (abnormal|expired|flow_exhausted|checkin_lose)"));
    } else if (what == QLatin1String("reset")) {
        reset();
    } else {
        return {404, Reply::error(404, QStringLiteral("接口不存在"))};
    }
    Q_UNUSED(method);
    return answer;
}
