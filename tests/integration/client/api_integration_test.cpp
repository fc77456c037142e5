#include "common/Encrypt.h"
#include "integration/client/ServedClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSignalSpy>

namespace {
const QString netError = QString::fromUtf8(Api::networkErrorText);
const QString badBody = QString::fromUtf8(Api::badBodyText);
} // namespace

TEST(ApiPipeline, FirstRequestWaitsForIdentityAndGetsGlobalData) {
    ServedClient s;
    ASSERT_TRUE(s.started);
    Api &api = s.client.api;
    ASSERT_TRUE(api.deviceId.isEmpty());
    const std::optional<QString> raw = s.await(api.getGlobalData());
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(api.deviceId, Tools::strToMd5(s.client.world.deviceId.id));
    EXPECT_TRUE(api.userAgent.startsWith("APP_LINUX_"));
    EXPECT_TRUE(s.client.global.globalApiLoaded());
    const QVariantMap body = *Global::getApiBodyByRaw(raw);
    EXPECT_EQ(body.value("code").toInt(), 0);
    EXPECT_FALSE(Tools::getStringValue(body, {"data", "user_data", "token"}).isEmpty());
    EXPECT_EQ(s.client.global.localData().value("apiRootUrl"), s.base); // reported good
    EXPECT_TRUE(s.client.world.toast.texts.isEmpty());
}

// Every row of the failure table, with its toast and its report to the failover counters.
TEST(ApiPipeline, FailureTable) {
    struct Row {
        const char *name;
        DevFault fault;
        QString toast;
        bool bad;
    };
    const Row rows[] = {
        {"rejected status", {.httpStatus = 500}, netError, true},
        {"other status", {.httpStatus = 201}, netError, true},
        {"decryption failure", {.body = DevFault::Body::undecryptable}, netError, true},
        {"dropped connection", {.body = DevFault::Body::drop}, netError, true},
        {"time-out", {.delayMs = 4000}, netError, true},
        {"body not an object", {.body = DevFault::Body::notJson}, badBody, true},
        {"body null", {.body = DevFault::Body::jsonNull}, QString(), true},
    };
    ServedClient s;
    ASSERT_TRUE(s.started);
    s.client.api.receiveTimeoutMs = 400;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        for (bool ignoreErrors : {false, true}) {
            s.server.clearFaults();
            s.server.setFault("/user/message/set-all-read", row.fault);
            s.client.world.toast.texts.clear();
            s.client.api._apiHostRetryMap.clear();
            const QVariantMap result = s.await(s.client.api.invokeRequest(
                "POST", "/user/message/set-all-read", RequestOptions{.ignoreErrorMessage = ignoreErrors}));
            EXPECT_TRUE(result.value("_api_bad_response").toBool());
            EXPECT_FALSE(Api::isResponseOk(result, false));
            EXPECT_EQ(s.failures(), row.bad ? 1 : 0);
            const QStringList expected =
                (row.toast.isEmpty() || ignoreErrors) ? QStringList() : QStringList{row.toast};
            EXPECT_EQ(s.client.world.toast.texts, expected) << "ignoreErrorMessage " << ignoreErrors;
        }
    }
}

TEST(ApiPipeline, TransportFailureCountsAgainstTheAddress) {
    ServedClient s;
    const QString dead = deadRoot();
    s.client.useRoot(dead);
    const QVariantMap result = s.await(s.client.api.invokeRequest("POST", "/user/message/set-all-read"));
    EXPECT_FALSE(Api::isResponseOk(result));
    EXPECT_EQ(s.client.api._apiHostRetryMap.value(dead), 1);
    EXPECT_EQ(s.client.world.toast.texts, QStringList{netError});
}

TEST(ApiPipeline, EnvelopeMessagesFollowTheToastOptions) {
    ServedClient s;
    ASSERT_TRUE(s.started);
    auto &toasts = s.client.world.toast.texts;
    auto call = [&](const QString &method, const QString &path, RequestOptions o) {
        toasts.clear();
        s.client.api._apiHostRetryMap.insert(s.base, 2);
        QVariantMap r = s.await(s.client.api.invokeRequest(method, path, o));
        EXPECT_EQ(s.failures(), 0) << "a decoded envelope is a good answer";
        return r;
    };

    // code 0 with a message
    QVariantMap r = call("POST", "/user/message/set-all-read", {.toastMessageDisplayMs = 1500});
    EXPECT_TRUE(Api::isResponseOk(r));
    EXPECT_EQ(toasts, QStringList{"已全部设为已读"});
    EXPECT_EQ(s.client.world.toast.durations.last(), 1500);
    call("POST", "/user/message/set-all-read", {.ignoreOkMessage = true});
    EXPECT_TRUE(toasts.isEmpty());

    // code 0 without a message: no toast even without ignoreOkMessage
    r = call("GET", "/user/app", {.needReturnRaw = true});
    EXPECT_TRUE(Api::isResponseOk(r));
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(Global::getApiBodyByRaw(r.value("_api_raw_response").toString())->value("code").toInt(), 0);

    // code != 0: the message shows unless ignoreErrorMessage, also with ignoreOkMessage
    const RequestOptions redeem{.params = QVariantMap{{"redeem_code", "short"}}};
    r = call("POST", "/user/redeem/use", redeem);
    EXPECT_FALSE(Api::isResponseOk(r));
    EXPECT_TRUE(Api::isResponseOk(r, false));
    EXPECT_NE(r.value("code").toInt(), 0);
    ASSERT_FALSE(r.value("message").toString().isEmpty());
    EXPECT_EQ(toasts, QStringList{r.value("message").toString()});
    RequestOptions okOnly = redeem;
    okOnly.ignoreOkMessage = true;
    call("POST", "/user/redeem/use", okOnly);
    EXPECT_EQ(toasts.size(), 1);
    RequestOptions quiet = redeem;
    quiet.ignoreErrorMessage = true;
    call("POST", "/user/redeem/use", quiet);
    EXPECT_TRUE(toasts.isEmpty());
}

TEST(ApiPipeline, PlainRequestsGetPostAndMultipart) {
    ServedClient s;
    ASSERT_TRUE(s.started);
    QVariantMap r = s.await(s.client.api.invokeRequest(
        "GET", "/user/message/list",
        {.apiNeedEncrypt = false, .params = QVariantMap{{"offset", 0}, {"limit", 20}, {"show_unread", 0}}}));
    EXPECT_TRUE(Api::isResponseOk(r)) << r.value("message").toString().toStdString();
    EXPECT_TRUE(Tools::keyExists(r, {"data", "rows"}));

    QByteArray png =
        QByteArray::fromHex("89504E470D0A1A0A0000000D49484452000000010000000108060000001F15C4890000000D"
                            "49444154789C63F8CFC0F01F0005000100FF89993D1D0000000049454E44AE426082");
    r = s.await(s.client.api.invokeRequest("POST", "/upload/image",
                                           {.apiNeedEncrypt = false,
                                            .connectTimeout = 15000,
                                            .files = {FormFile{"image_file", "a.png", "image/png", png}}}));
    EXPECT_TRUE(Api::isResponseOk(r)) << r.value("message").toString().toStdString();
}

TEST(ApiPipeline, SealedTextCarriesHeadersMethodPathAndParams) {
    const QByteArray answer = Encrypt::aesEncrypt(R"({"code":0,"message":"","data":{}})").toUtf8();
    ClientWorld c;
    c.api.token = "secret-token";
    const struct {
        bool removeToken;
        std::optional<QVariantMap> params;
        QString lastPart;
    } rows[] = {
        {false, std::nullopt, "null"},
        {true, QVariantMap{{"node_id", 12}, {"note", "a+b&c=d"}}, R"({"node_id":12,"note":"a+b&c=d"})"},
    };
    for (const auto &row : rows) {
        CaptureServer capture(answer);
        c.useRoot(capture.base());
        const QVariantMap r = QCoro::waitFor(c.api.invokeRequest(
            "POST", "/user/node/on-connect", {.headerRemoveToken = row.removeToken, .params = row.params}));
        ASSERT_TRUE(Api::isResponseOk(r));
        EXPECT_TRUE(capture.request.startsWith("POST /e/" + c.api.deviceId.toUtf8() + " HTTP/1.1"));
        EXPECT_FALSE(capture.request.toLower().contains("x-client-token"));
        EXPECT_FALSE(capture.request.toLower().contains("x-client-app-token"));
        EXPECT_TRUE(Encrypt::checkAppToken(capture.field("a")).has_value());
        const std::optional<QString> plain = Encrypt::aesDecrypt(capture.field("p"));
        ASSERT_TRUE(plain.has_value());
        const QStringList parts = plain->split("~!_*_!~");
        ASSERT_EQ(parts.size(), 4);
        const QJsonObject h = QJsonDocument::fromJson(parts[0].toUtf8()).object();
        EXPECT_EQ(h.contains("X-Client-Token"), !row.removeToken);
        EXPECT_FALSE(h.contains("X-Client-App-Token"));
        EXPECT_EQ(h.value("X-Client-Device-Id").toString(), c.api.deviceId);
        EXPECT_EQ(h.value("content-type").toString(), "application/x-www-form-urlencoded");
        EXPECT_EQ(parts[1], "POST");
        EXPECT_EQ(parts[2], "/user/node/on-connect");
        EXPECT_EQ(parts[3], row.lastPart);
    }
}

TEST(ApiPipeline, HttpsWithTestCa) {
    TestCa ca;
    ASSERT_TRUE(ca.ok);
    DevServerOptions options = quietOptions();
    options.tlsCert = ca.cert;
    options.tlsKey = ca.key;
    ServedClient s(options);
    ASSERT_TRUE(s.started);
    ASSERT_TRUE(s.base.startsWith("https://"));

    // Not trusted: the platform's verification refuses the certificate.
    QVariantMap r = s.await(s.client.api.invokeRequest("GET", "/user/app"));
    EXPECT_FALSE(Api::isResponseOk(r));
    EXPECT_EQ(s.client.world.toast.texts, QStringList{netError});
    EXPECT_EQ(s.failures(), 1);

    // Trusted through the test-only extra CA.
    ClientWorld trusted;
    trusted.useRoot(s.base);
    trusted.api.http().setExtraCaCertificates(ca.ca);
    r = QCoro::waitFor(trusted.api.invokeRequest("GET", "/user/app", {.ignoreOkMessage = true}));
    EXPECT_TRUE(Api::isResponseOk(r));
}

// The client may go away while the service still holds its request. The request then ends as a
// failure instead of waiting for ever, and the reply that went with the client is never touched
// again (its receive time-out would otherwise fire on it).
TEST(ApiPipeline, ClientDestroyedMidRequestEndsTheRequest) {
    ServedClient s;
    ASSERT_TRUE(s.started);
    const QString path = "/s3c/api-1011fsl.json";
    s.server.setFault(path, {.delayMs = 5000});
    // Waits until the request that `owner` just started is on the wire.
    const auto waitSent = [](QObject *owner) {
        auto *reply = owner->findChild<QNetworkReply *>();
        if (!reply)
            return false;
        QSignalSpy sent(reply, &QNetworkReply::requestSent);
        return waitUntil([&] { return sent.count() > 0; }, 20'000);
    };

    // A transport on its own.
    auto transport = std::make_unique<HttpTransport>();
    HttpRequestSpec spec{.url = QUrl(s.base + path), .receiveTimeoutMs = 300};
    auto sent = std::make_shared<std::optional<HttpResponse>>();
    [](QCoro::Task<HttpResponse> task, auto out) -> QCoro::Task<> {
        *out = co_await task;
    }(transport->send(spec), sent);
    ASSERT_TRUE(waitSent(transport.get()));
    transport.reset();
    ASSERT_TRUE(waitUntil([&] { return sent->has_value(); }, 20'000));
    EXPECT_EQ((*sent)->outcome, HttpResponse::Outcome::transportError);

    // A whole service client, with its identity read so the request leaves at once.
    auto api = std::make_unique<Api>(s.client.world.env);
    api->receiveTimeoutMs = 300;
    s.await(api->initEnvironment());
    auto answered = std::make_shared<std::optional<QVariantMap>>();
    [](QCoro::Task<QVariantMap> task, auto out) -> QCoro::Task<> {
        *out = co_await task;
    }(api->invokeRequest("GET", path, {.apiNeedEncrypt = false}), answered);
    ASSERT_TRUE(waitSent(&api->http()));
    api.reset();
    ASSERT_TRUE(waitUntil([&] { return answered->has_value(); }, 20'000));
    EXPECT_TRUE((*answered)->value(Api::badResponseKey).toBool());
}
