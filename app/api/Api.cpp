/*
 * Carries every backend request through one path, invokeRequest. First the device identity is
 * filled in if it is missing. Then a per-request HttpClient is built from the chosen base address
 * and fresh headers. Next an HttpRequestSpec is built: by default one sealed POST to "/e/<device
 * id>", otherwise a plain GET query, multipart or form body. The spec goes to HttpTransport, and
 * the answer is checked, decrypted, parsed and toasted. Each result also counts for or against the
 * base address. After every co_await, a weak_ptr copy of m_life is checked, so a request outliving
 * its Api returns the bad-response map. _assumeBadApiRootUrl swaps the stored address after
 * repeated failures, and getApiRootUrl picks it up on the next request.
 */
#include "api/Api.h"

#include "build_config.h"
#include "api/ClientInfo.h"
#include "api/Envelope.h"
#include "api/GlobalBody.h"
#include "common/Encrypt.h"
#include "common/Json.h"
#include "common/Logger.h"
#include "common/Settings.h"
#include "common/Tools.h"
#include "common/Env.h"
#include "platform/Platform.h"
#include "session/Session.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Separator between the four parts of the sealed text: headers JSON, method, path and params JSON.
constexpr const char *encryptSeparator = "~!_*_!~";
constexpr const char *formContentType = "application/x-www-form-urlencoded";

// Invalid and null variants become "null". Objects and arrays become compact JSON. A scalar is
// wrapped in a one-element array and the outer brackets are cut off, e.g. 5 gives "[5]" then "5",
// and "a" gives "[\"a\"]" then "\"a\"".
QString jsonText(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (json.isObject())
        return QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
    if (json.isArray())
        return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
    // A scalar: encode it inside an array and strip the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// Booleans are spelled "true" or "false", maps and lists become compact JSON, and anything else
// uses QVariant::toString, e.g. an int 20 gives "20".
QString paramText(const QVariant &value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantList)
        return jsonText(value);
    return value.toString();
}

/// application/x-www-form-urlencoded, every reserved byte escaped (a '+' stays a '+').
QByteArray formEncode(const QList<QPair<QString, QString>> &fields) {
    // Pairs are joined with '&' in list order, each side percent-encoded, so a value "x y" is sent
    // as "x%20y".
    QByteArray out;
    for (const auto &[key, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

// No params gives no fields. QVariantMap iterates in key order, so the fields come out sorted by
// key.
QList<QPair<QString, QString>> paramFields(const std::optional<QVariantMap> &params) {
    QList<QPair<QString, QString>> fields;
    if (params)
        for (auto it = params->cbegin(); it != params->cend(); ++it)
            fields.append({it.key(), paramText(it.value())});
    return fields;
}

QString joinUrl(const QString &base, const QString &path) {
    QString b = base;
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return path.startsWith(QLatin1Char('/')) ? b + path : b + QLatin1Char('/') + path;
}

} // namespace

// m_life is only a lifetime marker. Coroutines keep a weak_ptr to it, and it expires when the Api
// is destroyed.
Api::Api(const Env &env)
    : clientLanguage(QString::fromUtf8(BuildConfig::clientLanguage))
    , agentFlag(QString::fromUtf8(BuildConfig::agentFlag))
    , m_env(env)
    , m_http(std::make_unique<HttpTransport>())
    , m_life(std::make_shared<int>(0)) {}

Api::~Api() = default;

const QVariantMap &Api::apiBadResponse() {
    // Built once and shared. isResponseOk recognises it by its single key.
    static const QVariantMap bad{{QString::fromLatin1(badResponseKey), true}};
    return bad;
}

// With needCodeOk, a missing or non-integer code also fails, since an empty optional never equals
// 0.
bool Api::isResponseOk(const QVariantMap &result, bool needCodeOk) {
    if (Tools::getBoolValue(result, {QString::fromLatin1(badResponseKey)}))
        return false;
    if (!needCodeOk)
        return true;
    return Envelope::code(result) == 0;
}

// Without a provider nothing is set and deviceId stays empty, so each later invokeRequest calls
// this again. The session's app version is preferred over the build's one.
QCoro::Task<> Api::initEnvironment() {
    ClientInfo *info = m_env.clientInfo;
    if (!info)
        co_return;
    std::weak_ptr<int> life = m_life;
    const QString sessionVersion = m_env.session ? m_env.session->value().appVersion : QString();
    const QString version =
        sessionVersion.isEmpty() ? QString::fromUtf8(BuildConfig::appVersion) : sessionVersion;
    const QString agent = co_await info->getUserAgent(version);
    if (life.expired())
        co_return;
    userAgent = agent;
    const QString id = co_await info->getDeviceId();
    if (life.expired())
        co_return;
    deviceId = id;
}

// The token is sent even when empty. The app token is drawn anew on every call.
QMap<QString, QString> Api::getHttpRequestHeader() const {
    return {
        {QStringLiteral("X-Client-Device-Id"), deviceId},
        {QStringLiteral("X-Client-Token"), token},
        {QStringLiteral("X-Client-Language"), clientLanguage},
        {QStringLiteral("User-Agent"), userAgent},
        {QStringLiteral("X-Client-Agent-Flag"), agentFlag},
        {QStringLiteral("X-Client-App-Token"), nextAppToken()},
    };
}

// The timestamp only ever increases. Two calls in millisecond 1000 give 1000 then 1001, and a
// clock that steps back still gets last + 1.
QString Api::nextAppToken() const {
    m_lastTokenMs = std::max(QDateTime::currentMSecsSinceEpoch(), m_lastTokenMs + 1);
    return Encrypt::generateAppTokenAt(m_lastTokenMs);
}

Api::HttpClient Api::initHttpClient() const {
    HttpClient client;
    client.baseUrl = getApiRootUrl();
    client.receiveTimeoutMs = receiveTimeoutMs;
    client.totalTimeoutMs = totalTimeoutMs;
    client.maxAnswerBytes = maxAnswerBytes;
    client.headers = getHttpRequestHeader();
    return client;
}

void Api::toast(const QString &text, int ms) const {
    Tools::showToast(m_env.toast, text, ms);
}

// Always completes with a map, either the decoded envelope or apiBadResponse(). Toasts and address
// bookkeeping happen as side effects.
QCoro::Task<QVariantMap> Api::invokeRequest(QString method, QString path, RequestOptions options) {
    std::weak_ptr<int> life = m_life;
    const Logger &log = Logger::of(QStringLiteral("[API][") + method + QStringLiteral("] ") + path);

    // The identity goes into the headers, so it is read before the client is built: the first
    // request of a run must not carry an empty device id.
    if (deviceId.isEmpty()) {
        co_await initEnvironment();
        if (life.expired())
            co_return apiBadResponse();
    }

    // The client is built after initEnvironment, so its headers carry the device id just read.
    HttpClient client = initHttpClient();
    client.connectTimeoutMs = options.connectTimeout;
    if (options.headerRemoveToken)
        client.headers.remove(QStringLiteral("X-Client-Token"));

    HttpRequestSpec spec;
    spec.connectTimeoutMs = client.connectTimeoutMs;
    spec.receiveTimeoutMs = client.receiveTimeoutMs;
    spec.totalTimeoutMs = client.totalTimeoutMs;
    spec.maxBodyBytes = client.maxAnswerBytes;
    // Only parameter names are logged, never their values.
    QStringList paramKeys = options.params ? options.params->keys() : QStringList();
    log.log(QStringLiteral("请求: %1, 加密: %2, 参数: [%3]")
                .arg(client.baseUrl, options.apiNeedEncrypt ? QStringLiteral("是") : QStringLiteral("否"),
                     paramKeys.join(QLatin1Char(','))));

    // Sealed path: the real method, path, headers and params travel inside the AES text. The outer
    // request is always a POST whose only headers are User-Agent and Content-Type. The app token
    // is left out of the sealed headers and sent as form field "a" instead.
    if (options.apiNeedEncrypt) {
        QMap<QString, QString> sealed = client.headers;
        sealed.remove(QStringLiteral("X-Client-App-Token"));
        sealed.insert(QStringLiteral("content-type"), QString::fromLatin1(formContentType));
        QVariantMap headerMap;
        for (auto it = sealed.cbegin(); it != sealed.cend(); ++it)
            headerMap.insert(it.key(), it.value());
        const QString sep = QString::fromLatin1(encryptSeparator);
        const QString plain = jsonText(headerMap) + sep + method.toUpper() + sep + path + sep +
                              (options.params ? jsonText(*options.params) : QStringLiteral("null"));
        spec.method = QStringLiteral("POST");
        spec.url = QUrl(joinUrl(client.baseUrl, QStringLiteral("/e/") + deviceId));
        spec.headers = {{QStringLiteral("User-Agent"), userAgent},
                        {QStringLiteral("Content-Type"), QString::fromLatin1(formContentType)}};
        spec.body = formEncode({{QStringLiteral("a"), nextAppToken()},
                                {QStringLiteral("p"), Encrypt::aesEncrypt(plain)}});
    } else {
        // Plain path: GET puts params in the query. A POST with files goes as multipart with
        // params as text parts. Any other method sends a form body.
        spec.method = method.toUpper();
        spec.headers = client.headers;
        QUrl url(joinUrl(client.baseUrl, path));
        if (spec.method == QLatin1String("GET")) {
            QUrlQuery query(url);
            for (const auto &[key, value] : paramFields(options.params))
                query.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(key)),
                                   QString::fromUtf8(QUrl::toPercentEncoding(value)));
            url.setQuery(query);
        } else if (!options.files.isEmpty()) {
            spec.files = options.files;
            if (options.params)
                spec.formFields = *options.params;
        } else {
            spec.headers.insert(QStringLiteral("Content-Type"), QString::fromLatin1(formContentType));
            spec.body = formEncode(paramFields(options.params));
        }
        spec.url = url;
    }

    // The transport is the only await here, so the lifetime check right after it covers the rest
    // of the method.
    const HttpResponse response = co_await m_http->send(spec);
    if (life.expired())
        co_return apiBadResponse();

    // Every failure below goes through here: it is logged, toasted unless suppressed or given no
    // text, counted against this base address, and answered with the bad-response map.
    auto fail = [&](const QString &reason, const char *toastText) {
        log.log(QStringLiteral("失败: ") + reason);
        if (toastText && !options.ignoreErrorMessage)
            toast(QString::fromUtf8(toastText), options.toastMessageDisplayMs);
        _assumeBadApiRootUrl(client.baseUrl);
        return apiBadResponse();
    };

    // An oversized answer is treated as a bad body before the other outcomes are checked.
    if (response.outcome == HttpResponse::Outcome::tooLarge)
        co_return fail(response.error, badBodyText);
    // A request that changes something is never sent twice (the transport's promise): once it is
    // on the wire without an answer, "failed" could be false (a purchase made, a balance taken).
    if (response.outcome != HttpResponse::Outcome::ok && response.outcome != HttpResponse::Outcome::rejected &&
        response.sent && method.toUpper() != QLatin1String("GET")) {
        QVariantMap unknown = fail(QStringLiteral("结果未知: ") + response.error, outcomeUnknownText);
        if (outcomeUnknown)
            outcomeUnknown();
        co_return unknown;
    }
    if (response.outcome != HttpResponse::Outcome::ok)
        co_return fail(response.error, networkErrorText);

    QString text;
    // Decryption comes before the status check, and a body that will not decrypt is reported as a
    // network error.
    if (options.apiNeedEncrypt) {
        const std::optional<QString> opened = Encrypt::aesDecrypt(QString::fromUtf8(response.body));
        if (!opened)
            co_return fail(QStringLiteral("解密失败"), networkErrorText);
        text = *opened;
    } else {
        text = QString::fromUtf8(response.body);
    }

    if (response.status != 200)
        co_return fail(QStringLiteral("status %1").arg(response.status), networkErrorText);

    const std::optional<QVariant> value = Json::parse(text);
    if (!value)
        co_return fail(QStringLiteral("返回内容不是JSON"), badBodyText);
    // A JSON null ends with no toast, but it still counts against the address.
    if (Tools::isNullValue(*value))
        co_return fail(QStringLiteral("返回内容为null"), nullptr);
    if (value->typeId() != QMetaType::QVariantMap)
        co_return fail(QStringLiteral("返回内容不是对象"), badBodyText);

    QVariantMap result = value->toMap();
    // Callers read the code as an integer; a code that is not one cannot be trusted either way.
    const std::optional<qint64> readCode = Envelope::code(result);
    if (!readCode)
        co_return fail(QStringLiteral("code不是整数"), badBodyText);
    const qint64 code = *readCode;
    // The code is written back as a qint64 only where the envelope had one, so callers read one
    // integer type.
    if (result.contains(QStringLiteral("code")))
        result.insert(QStringLiteral("code"), code);
    if (options.acceptAnswer && !options.acceptAnswer(result))
        co_return fail(QStringLiteral("返回内容格式不对"), badBodyText);
    const QString message = Tools::getStringValue(result, {QStringLiteral("message")});
    log.log(QStringLiteral("完成: code=%1, message=%2").arg(code).arg(message));
    // A message is toasted unless one of three cases applies, e.g. code 0 with ignoreOkMessage,
    // code 5 with ignoreErrorMessage, or callerShowsMessage returning true.
    if (!message.isEmpty() && !(options.ignoreOkMessage && code == 0) &&
        !(options.ignoreErrorMessage && code != 0) &&
        !(options.callerShowsMessage && options.callerShowsMessage(result)))
        toast(message, options.toastMessageDisplayMs);
    // The raw text is the decrypted body, not the bytes received.
    if (options.needReturnRaw)
        result.insert(QString::fromLatin1(rawResponseKey), text);
    _assumeGoodApiRootUrl(client.baseUrl);
    co_return result;
}

// renew 0 asks "/user/app" silently, with both toast kinds off. renew 1 asks the renew path
// without the token, and its messages are toasted. needCodeOk is false, so any usable envelope
// returns its raw body whatever its code, and marks the global data as loaded.
QCoro::Task<std::optional<QString>> Api::getGlobalData(int renew) {
    std::weak_ptr<int> life = m_life;
    RequestOptions options;
    options.params = QVariantMap{
        {QStringLiteral("connected"), (m_env.session && m_env.session->value().vpnIsOpen) ? 1 : 0},
        {QStringLiteral("force_load"), 1}};
    options.ignoreOkMessage = options.ignoreErrorMessage = (renew == 0);
    options.needReturnRaw = true;
    options.headerRemoveToken = (renew == 1);
    options.acceptAnswer = &GlobalBody::usable;
    const QVariantMap result = co_await invokeRequest(
        QStringLiteral("GET"),
        renew == 1 ? QStringLiteral("/user/account/renew") : QStringLiteral("/user/app"), options);
    if (life.expired() || !isResponseOk(result, false))
        co_return std::nullopt;
    if (m_env.session)
        m_env.session->update([](SessionData &d) { d.globalApiLoaded = true; });
    co_return result.value(QString::fromLatin1(rawResponseKey)).toString();
}

// A platform override, when set, wins over the built-in default.
QString Api::getDefaultRootUrl() const {
    if (!m_env.platform.apiRootOverride.isEmpty())
        return m_env.platform.apiRootOverride;
    return QString::fromUtf8(BuildConfig::defaultApiRoot);
}

// Order: the forced system setting, then the platform override, then the session's stored
// apiRootUrl, then the default. While forcedApiUrl is set, the failover swap below has no effect
// on requests.
QString Api::getApiRootUrl() const {
    if (m_env.settings) {
        const QString forced = m_env.settings->getSystem(QStringLiteral("forcedApiUrl")).toString();
        if (!forced.isEmpty())
            return forced;
    }
    if (!m_env.platform.apiRootOverride.isEmpty())
        return m_env.platform.apiRootOverride;
    if (m_env.session) {
        const QString stored =
            Tools::getStringValue(m_env.session->value().local, {QStringLiteral("apiRootUrl")});
        if (!stored.isEmpty())
            return stored;
    }
    return getDefaultRootUrl();
}

// Success resets this address's failure count and stores it as the session's address, except under
// a platform override.
void Api::_assumeGoodApiRootUrl(const QString &address) {
    // A session pointed at a test service (tarvix --api-root) keeps the user's own addresses: its
    // address is stored nowhere, so the next normal start goes where it went before.
    if (m_env.session && m_env.platform.apiRootOverride.isEmpty())
        m_env.session->setLocal(QStringLiteral("apiRootUrl"), address);
    _apiHostRetryMap.insert(address, 0);
}

// Each failure adds one to the address's count. Calls 1 to 3 return; the 4th resets the count and
// swaps addresses. A success in between resets the count, so only consecutive failures add up.
// Without a session the count keeps growing.
void Api::_assumeBadApiRootUrl(const QString &address) {
    const int count = _apiHostRetryMap.value(address, 0) + 1;
    _apiHostRetryMap.insert(address, count);
    if (count <= 3 || !m_env.session)
        return;
    _apiHostRetryMap.insert(address, 0);
    if (!m_env.platform.apiRootOverride.isEmpty())
        return; // nothing to swap: the session's address wins, and neither address may be stored
    // The alternative is the session's api_alt, else the default. If that is the failing address
    // itself, the default is used instead.
    const QString defaultRoot = getDefaultRootUrl();
    QString alt = Tools::getStringValue(m_env.session->value().pageLinks, {QStringLiteral("api_alt")});
    if (alt.isEmpty())
        alt = defaultRoot;
    if (alt == address && address != defaultRoot)
        alt = defaultRoot;
    // The failing address becomes api_alt and the alternative becomes apiRootUrl. For example,
    // root A failing with api_alt B leaves root B and api_alt A.
    m_env.session->update([&](SessionData &d) {
        d.pageLinks.insert(QStringLiteral("api_alt"), address);
        d.local.insert(QStringLiteral("apiRootUrl"), alt);
    });
    _apiHostRetryMap.insert(alt, 0);
    Logger::of(QStringLiteral("/common/Api"))
        .log(QStringLiteral("地址连续失败, 切换: %1 -> %2").arg(address, alt));
}
