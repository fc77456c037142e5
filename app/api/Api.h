#pragma once

#include "api/HttpTransport.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

struct Env;

/// Options of one backend request (see Api::invokeRequest).
struct RequestOptions {
    bool apiNeedEncrypt = true;          // one encrypted POST to "/e/" + device id
    int connectTimeout = 10000;          // milliseconds
    bool headerRemoveToken = false;      // drop X-Client-Token
    bool ignoreErrorMessage = false;     // no toast for a failure or a non-zero code
    bool ignoreOkMessage = false;        // no toast for the message of a code-0 answer
    bool needReturnRaw = false;          // add "_api_raw_response"
    std::optional<QVariantMap> params{}; // query (GET) or body (POST); none is sent as "null"
    QList<FormFile> files{};             // plain POST only: sent as multipart with `params` as text parts
    int toastMessageDisplayMs = 2000;
    /// The caller's own check of a decoded envelope: an answer it refuses ends like a body that is
    /// not a JSON object (the bad-body toast, a failure of the address, the bad-response map).
    std::function<bool(const QVariantMap &)> acceptAnswer{};
    /// True for a decoded envelope whose message the caller shows itself (in a dialog): no toast.
    std::function<bool(const QVariantMap &)> callerShowsMessage{};
};

/// The single road to the backend: builds a fresh client per request with the current base address
/// and client headers, seals the request (by default), decodes the envelope, shows the backend's
/// message, and keeps the per-address failure counts that decide which address the next request uses.
/// Every request answers with one map: the envelope or the shared bad-response map. Nothing throws.
class Api {
public:
    static constexpr const char *networkErrorText = "网络异常，请稍后重试";
    static constexpr const char *badBodyText = "服务器开小差了，请稍后重试";
    /// A request that changes something went out and no answer came back: it may have been done.
    static constexpr const char *outcomeUnknownText = "请求已发出，但未收到服务器的答复，结果未知。正在刷新数据，请稍后查看是否已生效";
    /// Called after such a request, so what the user sees is brought up to date (the composition
    /// root has the global data fetched again).
    std::function<void()> outcomeUnknown;
    static constexpr const char *rawResponseKey = "_api_raw_response";
    static constexpr const char *badResponseKey = "_api_bad_response";

    explicit Api(const Env &env);
    ~Api();

    /// Identity and login token sent with every request built from now on.
    QString deviceId;
    QString userAgent;
    QString token;
    QString clientLanguage;
    QString agentFlag;
    /// Longest silence while waiting for an answer (milliseconds).
    int receiveTimeoutMs = 20000;
    /// Longest a whole request may take, however steadily the answer arrives (milliseconds).
    int totalTimeoutMs = 60000;
    /// Longest answer read, in bytes (before decryption).
    qint64 maxAnswerBytes = defaultMaxAnswerBytes;

    QCoro::Task<QVariantMap> invokeRequest(QString method, QString path, RequestOptions options = {});
    static bool isResponseOk(const QVariantMap &result, bool needCodeOk = true);
    /// The raw body of "/user/app" (or "/user/account/renew" with renew == 1); none on failure.
    QCoro::Task<std::optional<QString>> getGlobalData(int renew = 0);
    /// {"_api_bad_response": true}, one shared map; callers only read it.
    static const QVariantMap &apiBadResponse();

    /// Reads the user agent, then the device id, from the client-info provider.
    QCoro::Task<> initEnvironment();

    /// The default request headers, built anew for each client (with a fresh app token).
    QMap<QString, QString> getHttpRequestHeader() const;

    // Base address selection and failover.
    QString getApiRootUrl() const;
    QString getDefaultRootUrl() const;
    void _assumeGoodApiRootUrl(const QString &address);
    void _assumeBadApiRootUrl(const QString &address);
    QHash<QString, int> _apiHostRetryMap;

    HttpTransport &http() { return *m_http; }

private:
    struct HttpClient {
        QString baseUrl;
        int connectTimeoutMs = 10000;
        int receiveTimeoutMs = 20000;
        int totalTimeoutMs = 60000;
        qint64 maxAnswerBytes = defaultMaxAnswerBytes;
        QMap<QString, QString> headers;
    };
    HttpClient initHttpClient() const;
    void toast(const QString &text, int ms) const;

    const Env &m_env;
    std::unique_ptr<HttpTransport> m_http;
    std::shared_ptr<int> m_life;
    /// The app token names its moment in milliseconds, and the service refuses a token it has seen:
    /// two requests in one millisecond must not share one.
    QString nextAppToken() const;
    mutable qint64 m_lastTokenMs = 0;
};
