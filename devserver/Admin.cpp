/*
 * Runs the development server's admin commands and keeps the injected faults that distort its
 * answers. `handle` checks the method, then either reads a verification code or changes state: it
 * stores or clears faults, sets account flags, or resets everything. Faults sit in one map under
 * `m_mutex`, looked up by API path, HTTP path or the wildcard "*". `replacesAnswer` decides
 * whether a fault replaces the whole reply; when it does not, `disfigure` edits the JSON envelope
 * instead. `sleep` and `setStopping` share the same mutex, so a stop cuts short any delay in
 * progress.
 */
#include "Admin.h"

#include "ServiceState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace {

// Upper bounds for admin input: delays up to 120 s, drip intervals up to 60 s, oversize bodies up
// to 512 MiB.
constexpr int kMaxFaultDelayMs = 120000;
constexpr int kMaxDripMs = 60000;
constexpr qint64 kMaxOversizeBytes = 512LL * 1024 * 1024;

struct BodyName {
    const char *name;
    DevFault::Body body;
};
// Both `bodyFromName` and `bodyNames` walk this table, so a body added here is accepted and also
// listed in the error text.
constexpr BodyName kBodies[] = {
    {"normal", DevFault::Body::normal},
    {"not_json", DevFault::Body::notJson},
    {"json_null", DevFault::Body::jsonNull},
    {"drop", DevFault::Body::drop},
    {"undecryptable", DevFault::Body::undecryptable},
    {"null_data", DevFault::Body::nullData},
    {"code_text", DevFault::Body::codeText},
    {"wrong_types", DevFault::Body::wrongTypes},
    {"oversize", DevFault::Body::oversize},
    {"oversize_json", DevFault::Body::oversizeJson},
};

QString bodyNames() {
    QStringList names;
    for (const BodyName &b : kBodies)
        names << QLatin1String(b.name);
    return names.join(QLatin1Char('|'));
}

// The same value as another JSON type: object → [], array → {}, text → 1, number → its text,
// boolean → "true"/"false", null → "null".
QJsonValue retyped(const QJsonValue &v) {
    switch (v.type()) {
    case QJsonValue::Object:
        return QJsonArray();
    case QJsonValue::Array:
        return QJsonObject();
    case QJsonValue::String:
        return 1;
    case QJsonValue::Double:
        // Sixteen significant digits keep most doubles whole as text, e.g. 3 becomes "3" and 0.5
        // becomes "0.5".
        return QString::number(v.toDouble(), 'g', 16);
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QStringLiteral("null");
    }
}

// `root` with the value at `path` (object keys, array indexes) retyped; unchanged when absent.
QJsonValue retypedAt(const QJsonValue &root, const QStringList &path) {
    // The path is consumed one step per call, so "items.0.name" splits into three steps and only
    // the innermost value is retyped.
    if (path.isEmpty())
        return retyped(root);
    const QString head = path.first();
    const QStringList rest = path.mid(1);
    // On an object the head is always a key, even when it looks numeric; a missing key leaves the
    // object unchanged.
    if (root.isObject()) {
        QJsonObject o = root.toObject();
        if (o.contains(head))
            o.insert(head, retypedAt(o.value(head), rest));
        return o;
    }
    // An index must parse as an int and fall inside the array, so "2" on a two-element array
    // leaves it unchanged.
    bool isIndex = false;
    const int index = head.toInt(&isIndex);
    if (root.isArray() && isIndex && index >= 0 && index < root.toArray().size()) {
        QJsonArray a = root.toArray();
        a.replace(index, retypedAt(a.at(index), rest));
        return a;
    }
    return root;
}

DevFault::Body bodyFromName(const QString &name, bool *ok) {
    *ok = true;
    // An empty name means `normal` with ok set; an unknown name also yields `normal` but clears
    // ok, so callers must check ok.
    if (name.isEmpty())
        return DevFault::Body::normal;
    for (const BodyName &b : kBodies)
        if (name == QLatin1String(b.name))
            return b.body;
    *ok = false;
    return DevFault::Body::normal;
}

} // namespace

Admin::Admin(ServiceState &state)
    : m_state(state) {}

void Admin::setFault(const QString &path, DevFault fault) {
    // The clamp is repeated here because `setFault` is public and need not be reached through
    // `handle`.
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
    // The exact API path wins over the HTTP path, which wins over "*"; empty keys are skipped, so
    // an empty HTTP path never matches a fault stored under "".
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
    // Waits up to `ms`, or returns at once when `ms` is 0 or less; a return of false means the
    // server is stopping and the caller should give up.
    if (ms > 0)
        m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
    return !m_stopping;
}

void Admin::setStopping(bool stopping) {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = stopping;
    }
    // The flag is set under the lock before notifying, so a waiter's predicate sees it and no
    // wake-up is lost.
    m_wake.notify_all();
}

bool Admin::replacesAnswer(const DevFault &fault) {
    // A `normal` body replaces the answer only when it overrides the status. The three
    // envelope-editing bodies never replace it, and every other body always does.
    switch (fault.body) {
    case DevFault::Body::normal:
        return fault.httpStatus != 0;
    case DevFault::Body::codeText:
    case DevFault::Body::wrongTypes:
    case DevFault::Body::oversizeJson:
        return false;
    default:
        return true;
    }
}

QJsonObject Admin::disfigure(const DevFault &fault, QJsonObject envelope) {
    switch (fault.body) {
    case DevFault::Body::codeText:
        // Without custom text, the numeric code becomes a string, e.g. 0 becomes "0".
        envelope.insert(QStringLiteral("code"),
                        fault.codeText.isEmpty()
                            ? QString::number(envelope.value(QStringLiteral("code")).toInt())
                            : fault.codeText);
        break;
    case DevFault::Body::wrongTypes: {
        QJsonValue data = envelope.value(QStringLiteral("data"));
        // Named fields retype only their own dotted paths; otherwise every top-level member of
        // object data is retyped, or the data value itself.
        if (!fault.fields.isEmpty()) {
            for (const QString &field : fault.fields)
                data = retypedAt(data, field.split(QLatin1Char('.')));
        } else if (data.isObject()) {
            QJsonObject o = data.toObject();
            for (auto it = o.begin(); it != o.end(); ++it)
                it.value() = retyped(it.value());
            data = o;
        } else {
            data = retyped(data);
        }
        envelope.insert(QStringLiteral("data"), data);
        break;
    }
    case DevFault::Body::oversizeJson: {
        // The padding goes into data when it is an object, so a client that keeps data whole keeps it too.
        const bool inData = envelope.value(QStringLiteral("data")).isObject();
        auto withPadding = [&](const QString &padding) {
            QJsonObject out = envelope;
            if (inData) {
                QJsonObject data = out.value(QStringLiteral("data")).toObject();
                data.insert(QStringLiteral("padding"), padding);
                out.insert(QStringLiteral("data"), data);
            } else {
                out.insert(QStringLiteral("padding"), padding);
            }
            return out;
        };
        // `bare` is the compact size with empty padding, so padding of `sizeBytes - bare` gives
        // the exact total; e.g. size 1000 and bare 40 give 960 'x'. A size at or below `bare`
        // leaves the envelope unchanged.
        const qint64 bare = QJsonDocument(withPadding({})).toJson(QJsonDocument::Compact).size();
        if (fault.sizeBytes > bare)
            envelope = withPadding(QString(qsizetype(fault.sizeBytes - bare), QLatin1Char('x')));
        break;
    }
    default:
        break;
    }
    return envelope;
}

void Admin::reset() {
    // Faults are cleared before the state reset.
    clearFaults();
    m_state.reset();
}

Admin::Answer Admin::handle(const QString &method, const QString &what,
                            const QHash<QString, QString> &params) {
    Answer answer;
    // Everything but reading a code changes state: POST only, so a link or a prefetch cannot.
    if (what != QLatin1String("verification-code") && method != QLatin1String("POST"))
        return {405, Reply::error(405, QStringLiteral("请求方法不支持，请用 POST"))};
    if (what == QLatin1String("verification-code")) {
        answer.reply.data =
            QJsonObject{{QStringLiteral("code"), m_state.lastVerificationCode(params.value("account"))}};
        return answer;
    }
    if (what == QLatin1String("fault")) {
        const QString path = params.value("path");
        DevFault fault;
        // Missing or non-numeric parameters parse as 0; status 0 means the HTTP status is not
        // overridden.
        fault.delayMs = std::clamp(params.value("delay_ms").toInt(), 0, kMaxFaultDelayMs);
        fault.httpStatus = params.value("status").toInt();
        bool known = false;
        fault.body = bodyFromName(params.value("body"), &known);
        fault.codeText = params.value("code");
        fault.fields = params.value("fields").split(QLatin1Char(','), Qt::SkipEmptyParts);
        fault.sizeBytes = params.value("size").toLongLong();
        fault.dripMs = std::clamp(params.value("drip_ms").toInt(), 0, kMaxDripMs);
        const bool sized =
            fault.body == DevFault::Body::oversize || fault.body == DevFault::Body::oversizeJson;
        // Status 0 passes validation, and the size is checked only for the two oversize bodies.
        if (path.isEmpty() || !known ||
            (fault.httpStatus != 0 && (fault.httpStatus < 100 || fault.httpStatus > 599)) ||
            (sized && (fault.sizeBytes < 1 || fault.sizeBytes > kMaxOversizeBytes)))
            answer.reply =
                Reply::error(1, QStringLiteral("fault needs path, body in %1, status 100..599, and "
                                               "for oversize bodies size 1..%2")
                                    .arg(bodyNames())
                                    .arg(kMaxOversizeBytes));
        else
            setFault(path, fault);
    } else if (what == QLatin1String("clear-faults")) {
        clearFaults();
    } else if (what == QLatin1String("account-flag")) {
        // Any value of "on" other than "0", including a missing one, turns the flag on.
        if (!m_state.setAccountFlag(params.value("target"), params.value("flag"),
                                    params.value("on") != QLatin1String("0")))
            answer.reply = Reply::error(
                1, QStringLiteral("unknown account or flag (abnormal|expired|flow_exhausted|checkin_lose)"));
    } else if (what == QLatin1String("reset")) {
        reset();
    } else {
        // Unknown commands return HTTP 404. Validation failures above keep the Answer's default
        // status and report the error only in the reply.
        return {404, Reply::error(404, QStringLiteral("接口不存在"))};
    }
    return answer;
}
