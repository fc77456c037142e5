#include "common/Encrypt.h"
#include "integration/client/ServedClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString netError = QString::fromUtf8(Api::networkErrorText);
const QString badBody = QString::fromUtf8(Api::badBodyText);
const QString unknown = QString::fromUtf8(Api::outcomeUnknownText);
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
        // Sent, and no answer: the change may have been made.
        {"dropped connection", {.body = DevFault::Body::drop}, unknown, true},
        {"time-out", {.delayMs = 4000}, unknown, true},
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

// A service that closes after reading the request (a keep-alive connection a middlebox ended, a
// crash after the purchase was booked). Qt's own stack sends such a request a second time; ours
// goes out once, and the user reads that the outcome is unknown while the data is fetched again.
// A read that fails the same way is an ordinary network failure.
TEST(ApiPipeline, ARequestThatChangesSomethingIsSentOnce) {
    const struct {
        const char *method;
        bool sealed;
        QString toast;
        int refreshes;
    } rows[] = {
        {"POST", true, unknown, 1},
        {"POST", false, unknown, 1},
        {"GET", true, netError, 0}, // sealed reads travel as POST too: never twice either
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.method) + (row.sealed ? " sealed" : " plain"));
        ScriptedHttpServer closing; // no answer at all
        ClientWorld c;
        c.useRoot(closing.base());
        int refreshes = 0;
        c.api.outcomeUnknown = [&refreshes] { ++refreshes; };
        const QVariantMap r = QCoro::waitFor(c.api.invokeRequest(
            row.method, "/user/product/order", {.apiNeedEncrypt = row.sealed, .params = QVariantMap{{"id", 7}}}));
        EXPECT_FALSE(Api::isResponseOk(r));
        QTest::qWait(200); // a copy would be on its way by now
        EXPECT_EQ(closing.arrivals, 1);
        EXPECT_EQ(c.world.toast.texts, QStringList{row.toast});
        EXPECT_EQ(refreshes, row.refreshes);
    }
}

// The answer as the service frames it, split over several reads: by length, in chunks, until the
// close, after an interim answer; announced or grown past the cap; not HTTP at all.
TEST(HttpOnce, ReadsEveryFramingOfTheAnswer) {
    using O = HttpResponse::Outcome;
    const struct {
        const char *name;
        QList<QByteArray> pieces;
        O outcome;
        QByteArray body;
    } rows[] = {
        {"length", {"HTTP/1.1 200 OK\r\nContent-Le", "ngth: 5\r\n\r\nhel", "lo"}, O::ok, "hello"},
        {"chunked", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nhel\r", "\n2;x=y\r\nlo\r\n0\r\n\r\n"}, O::ok, "hello"},
        {"until close", {"HTTP/1.1 200 OK\r\n\r\nhel", "lo"}, O::ok, "hello"},
        {"interim answer first", {"HTTP/1.1 100 Continue\r\n\r\n", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}, O::ok, "ok"},
        {"rejected, body kept", {"HTTP/1.1 503 Busy\r\nContent-Length: 4\r\n\r\nbusy"}, O::rejected, "busy"},
        {"announced too long", {"HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\n"}, O::tooLarge, ""},
        {"grown too long", {"HTTP/1.1 200 OK\r\n\r\n0123456789", "0123456789"}, O::tooLarge, ""},
        {"chunks too long", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n20\r\n"}, O::tooLarge, ""},
        {"cut short", {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhal"}, O::transportError, ""},
        {"not HTTP", {"SSH-2.0-OpenSSH\r\n\r\n"}, O::transportError, ""},
        {"twin lengths that differ", {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc"}, O::transportError, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedHttpServer server(row.pieces);
        HttpTransport transport;
        const HttpResponse r = QCoro::waitFor(transport.send(
            {.method = "POST", .url = QUrl(server.base() + "/x?q=1"), .body = "a=1", .maxBodyBytes = 16}));
        EXPECT_EQ(r.outcome, row.outcome) << r.error.toStdString();
        EXPECT_EQ(r.body, row.body);
        EXPECT_TRUE(r.sent);
        EXPECT_EQ(server.arrivals, 1);
        EXPECT_TRUE(server.lastRequest.startsWith("POST /x?q=1 HTTP/1.1\r\nHost: 127.0.0.1:")) << server.lastRequest.toStdString();
        EXPECT_TRUE(server.lastRequest.endsWith("\r\nContent-Length: 3\r\n\r\na=1"));
    }
}

// The app token names its millisecond and the service refuses one it has seen: requests made in
// the same millisecond (the start-up's, or a retry right after a failure) each carry their own.
TEST(ApiPipeline, RequestsInOneMillisecondAreNotTakenForCopies) {
    ServedClient s;
    ASSERT_TRUE(s.started);
    s.await(s.client.api.initEnvironment());
    std::vector<QCoro::Task<QVariantMap>> calls;
    for (int i = 0; i < 6; ++i)
        calls.push_back(s.client.api.invokeRequest("POST", "/user/message/set-all-read", {.ignoreOkMessage = true}));
    for (auto &call : calls)
        EXPECT_TRUE(Api::isResponseOk(s.await(std::move(call))));
    EXPECT_TRUE(s.client.world.toast.texts.filter("请勿重复提交").isEmpty()) << s.client.world.toast.texts.join(" | ").toStdString();
}
