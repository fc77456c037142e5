/*
 * Implements the test client helpers. A Wire turns a call (method, path, JSON parameters) into
 * either one sealed POST to "/e/<device id>" or a plain GET or POST with headers and form fields.
 * readAnswer turns every reply into a WireAnswer. Both transports build the same header map, which
 * carries the device id and, once refresh or a test has set it, the token. Sealed forms and
 * client-token headers draw their millisecond from one process-wide counter, so no two of them
 * share a timestamp.
 */
#include "DevServerWire.h"

#include "common/Encrypt.h"

#include <QDateTime>
#include <QJsonDocument>
#include <atomic>

namespace {

std::string toStd(const QString &s) {
    return s.toStdString();
}

// Flattens one parameter into form text. Strings pass through, booleans become "1" or "0", and
// numbers keep up to 16 significant digits, so 201 gives "201" and 1.5 gives "1.5". Anything else
// is written as compact JSON of its object form.
QString valueText(const QJsonValue &v) {
    if (v.isString())
        return v.toString();
    if (v.isBool())
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 16);
    return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}

} // namespace

// Cheap password hashing keeps the account tests quick. The node host, port, password and SNI are
// what the contract test reads back from the demo node.
DevServerOptions testOptions() {
    DevServerOptions o;
    o.passwordHashIterations = 1000;
    o.logRequests = false;
    o.threads = 16;
    o.nodeHost = QStringLiteral("127.0.0.1");
    o.nodePort = 8443;
    o.nodePassword = QStringLiteral("node-secret");
    o.nodeSni = QStringLiteral("demo.test");
    return o;
}

// On a failed start the new server is kept but http is not replaced, so callers must check the
// result before using the client.
bool startServed(std::unique_ptr<DevServer> &server, std::unique_ptr<httplib::Client> &http,
                 const DevServerOptions &options) {
    server = std::make_unique<DevServer>(options);
    if (!server->start())
        return false;
    http = std::make_unique<httplib::Client>("127.0.0.1", server->port());
    http->set_read_timeout(30);
    return true;
}

// A missing result leaves status at 0 and every accessor on its default. An encrypted body that
// fails to decrypt keeps its raw text but gets no envelope, so code() then reads -1.
WireAnswer readAnswer(const httplib::Result &result, bool encrypted) {
    WireAnswer a;
    if (!result)
        return a;
    a.status = result->status;
    a.text = QString::fromStdString(result->body);
    if (encrypted) {
        const auto plain = Encrypt::aesDecrypt(a.text);
        if (!plain)
            return a;
        a.text = *plain;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(a.text.toUtf8());
    if (doc.isObject())
        a.envelope = doc.object();
    return a;
}

Wire::Wire(httplib::Client &http, QString id, bool sealed)
    : deviceId(std::move(id))
    , encrypted(sealed)
    , m_http(http) {}

WireAnswer Wire::get(const QString &path, const QJsonObject &params) {
    return call(QStringLiteral("GET"), path, params.isEmpty() ? std::nullopt : std::optional(params));
}

WireAnswer Wire::post(const QString &path, const QJsonObject &params) {
    return call(QStringLiteral("POST"), path, params.isEmpty() ? std::nullopt : std::optional(params));
}

// A reply without a token leaves the current one in place, so a failed refresh does not drop the
// wire's session.
WireAnswer Wire::refresh() {
    WireAnswer a = get(QStringLiteral("/user/app"), {{"connected", 0}, {"force_load", 1}});
    const QString fresh = a.user().value(QStringLiteral("token")).toString();
    if (!fresh.isEmpty())
        token = fresh;
    return a;
}

// A millisecond clock that never gives the same value twice in this process.
static qint64 nextSealTime() {
    // Each caller claims max(now, last + 1) by compare-and-swap, and a failed swap reloads
    // previous and retries. With last at 999 and two threads both reading 1000 on the clock, one
    // gets 1000 and the other 1001.
    static std::atomic<qint64> last{0};
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 previous = last.load();
    while (!last.compare_exchange_weak(previous, std::max(now, previous + 1)))
        ;
    return std::max(now, previous + 1);
}

QJsonObject Wire::headerMap() const {
    QJsonObject headers{{"X-Client-Device-Id", deviceId},
                        {"X-Client-Language", "zh_CN"},
                        {"User-Agent", "APP_MACOS_1.0.0/100 (Linux; test; Scale/1.0; Net/wifi)"},
                        {"X-Client-Agent-Flag", "official"},
                        {"Content-Type", "application/x-www-form-urlencoded"}};
    // The token header goes out only while a token is held. Once a token is cleared, the next call
    // is known to the service by its device id alone.
    if (!token.isEmpty())
        headers.insert(QStringLiteral("X-Client-Token"), token);
    return headers;
}

httplib::Params Wire::sealedForm(const QString &method, const QString &path,
                                 const std::optional<QJsonObject> &params) const {
    const QString sep = QStringLiteral("~!_*_!~");
    // The sealed text joins the compact header JSON, the method, the path and the parameter JSON
    // with a fixed separator. A call with no parameters writes the word null in the last place.
    const QString plain = QString::fromUtf8(QJsonDocument(headerMap()).toJson(QJsonDocument::Compact)) + sep +
                          method + sep + path + sep +
                          (params ? QString::fromUtf8(QJsonDocument(*params).toJson(QJsonDocument::Compact))
                                  : QStringLiteral("null"));
    // One timestamp serves both the app token and the cipher, so the two fields of a form always
    // agree on their millisecond.
    const qint64 at = nextSealTime();
    return {{"a", toStd(Encrypt::generateAppTokenAt(at))}, {"p", toStd(Encrypt::aesEncryptAt(plain, at))}};
}

std::string freshClientToken() {
    return toStd(Encrypt::generateAppTokenAt(nextSealTime()));
}

httplib::Headers Wire::plainHeaders() const {
    const QJsonObject headers = headerMap();
    httplib::Headers h;
    // Content-Type is kept out of the plain headers; only the sealed copy of the header map
    // carries it.
    for (auto it = headers.begin(); it != headers.end(); ++it)
        if (it.key() != QLatin1String("Content-Type"))
            h.emplace(toStd(it.key()), toStd(it.value().toString()));
    h.emplace("X-Client-App-Token", freshClientToken());
    return h;
}

WireAnswer Wire::call(const QString &method, const QString &path, const std::optional<QJsonObject> &params) {
    // The sealed path always posts, whatever the method; GET or POST travels only inside the
    // sealed text.
    if (encrypted)
        return sealedRaw(sealedForm(method, path, params), deviceId);
    const httplib::Headers h = plainHeaders();
    httplib::Params form;
    // Plain calls send the same flattened fields, as a query string for GET and as a form body for
    // POST.
    if (params)
        for (auto it = params->begin(); it != params->end(); ++it)
            form.emplace(toStd(it.key()), toStd(valueText(it.value())));
    if (method == QLatin1String("GET"))
        return readAnswer(m_http.Get(toStd(path), form, h), false);
    return readAnswer(m_http.Post(toStd(path), h, form), false);
}

// The target device id is given separately from the wire's own, so a form can be sent under
// another device's path.
WireAnswer Wire::sealedRaw(const httplib::Params &form, const QString &id) {
    return readAnswer(
        m_http.Post(toStd(QStringLiteral("/e/") + id), httplib::Headers{{"User-Agent", "test"}}, form), true);
}
