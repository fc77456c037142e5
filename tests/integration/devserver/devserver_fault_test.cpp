// The fault switch's bad answers for hostile-input tests of the client: each one is what it says,
// through either transport, switched over HTTP or in process.

#include "DevServerWire.h"
#include "common/Encrypt.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Checks that each bad answer the fault switch can produce arrives exactly as described, so the
// client's handling of hostile input can be tested against it. Every test runs twice, once over
// the plain transport and once over the encrypted one, chosen by the boolean test parameter. SetUp
// starts a served DevServer with its HTTP client through startServed. `wire` then gives each test
// a device that has already refreshed once with code 0, so any later change comes from the fault.
// Faults are switched either over HTTP through `admin`, which posts to /__admin/fault, or in
// process with `server->setFault`, and tests use both paths.
class Faults : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ASSERT_TRUE(startServed(server, http)); }

    // GetParam() picks the transport, and the first refresh must succeed so that later answers can
    // be compared against a working device.
    Wire wire(const QString &device) {
        Wire w(*http, device, GetParam());
        EXPECT_EQ(w.refresh().code(), 0);
        return w;
    }

    // Returns the admin answer parsed as a JSON object, or an empty object when no HTTP answer
    // came back at all.
    QJsonObject admin(const httplib::Params &params) {
        auto r = http->Post("/__admin/fault", httplib::Headers{}, params);
        return r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object() : QJsonObject();
    }

    std::unique_ptr<DevServer> server;
    std::unique_ptr<httplib::Client> http;
};

TEST_P(Faults, CodeAsText) {
    Wire w = wire(QStringLiteral("dev-code-text"));
    // A code_text fault switched over HTTP with no text of its own turns the numeric code into the
    // string "0" and leaves the endpoint's data untouched.
    ASSERT_EQ(admin({{"path", "/user/app"}, {"body", "code_text"}}).value("code").toInt(), 0);
    WireAnswer a = w.refresh();
    ASSERT_TRUE(a.envelope);
    EXPECT_EQ(a.envelope->value("code"), QJsonValue("0"));
    EXPECT_TRUE(a.data().contains("user_data")) << "the endpoint's own data";

    // With the abnormal flag set, the real error code comes back as a string. The flag is cleared
    // afterwards so the next step starts again from a normal account.
    server->setAccountFlag(w.deviceId, QStringLiteral("abnormal"), true);
    EXPECT_EQ(w.refresh().envelope->value("code"), QJsonValue("30012")) << "the real code, as a text";
    server->setAccountFlag(w.deviceId, QStringLiteral("abnormal"), false);

    // An in-process fault with an explicit codeText replaces the code while the data stays the
    // normal answer, which still holds node_group_list.
    server->setFault("/user/app", DevFault{.body = DevFault::Body::codeText, .codeText = "30012"});
    a = w.refresh();
    EXPECT_EQ(a.envelope->value("code"), QJsonValue("30012"));
    EXPECT_TRUE(a.data().contains("node_group_list"));
}

TEST_P(Faults, NullData) {
    Wire w = wire(QStringLiteral("dev-null-data"));
    ASSERT_EQ(admin({{"path", "/user/app"}, {"body", "null_data"}}).value("code").toInt(), 0);
    const WireAnswer a = w.refresh();
    ASSERT_TRUE(a.envelope) << a.text.toStdString();
    // The whole envelope is compared, so any extra key or a non-empty message would fail: code 0,
    // empty message and a JSON null in data.
    EXPECT_EQ(*a.envelope, (QJsonObject{{"code", 0}, {"message", ""}, {"data", QJsonValue::Null}}));
}

TEST_P(Faults, WrongTypesInEverySectionOrInNamedFields) {
    Wire w = wire(QStringLiteral("dev-wrong-types"));
    // Taken before any fault is set, as the reference for the section names and their normal
    // types.
    const QJsonObject normal = w.refresh().data();
    ASSERT_EQ(admin({{"path", "/user/app"}, {"body", "wrong_types"}}).value("code").toInt(), 0);
    const WireAnswer all = w.refresh();
    EXPECT_EQ(all.code(), 0);
    const QJsonObject data = all.data();
    EXPECT_EQ(data.keys(), normal.keys());
    // With no field list, every top-level section must change its JSON type while keeping its
    // name.
    for (const QString &key : normal.keys())
        EXPECT_NE(data.value(key).type(), normal.value(key).type()) << key.toStdString();
    EXPECT_TRUE(data.value("user_data").isArray());
    EXPECT_TRUE(data.value("node_group_list").isObject());
    EXPECT_EQ(data.value("app_title"), QJsonValue(1));

    // With a field list, only the named dotted paths change type. A numeric segment such as 0
    // picks an array element, and a path that does not exist is ignored and the request still
    // succeeds.
    ASSERT_EQ(
        admin({{"path", "/user/app"},
               {"body", "wrong_types"},
               {"fields", "user_data.vip_time_seconds,user_data.is_checked_in,node_group_list.0.node_list,"
                          "no_such_section"}})
            .value("code")
            .toInt(),
        0);
    const QJsonObject some = w.refresh().data();
    const QJsonObject user = some.value("user_data").toObject();
    EXPECT_TRUE(user.value("vip_time_seconds").isString());
    EXPECT_GT(user.value("vip_time_seconds").toString().toDouble(), 0) << "a number, as a text";
    EXPECT_TRUE(user.value("is_checked_in").isString());
    EXPECT_TRUE(user.value("token").isString()) << "other fields keep their types";
    const QJsonArray groups = some.value("node_group_list").toArray();
    ASSERT_EQ(groups.size(), normal.value("node_group_list").toArray().size());
    EXPECT_TRUE(groups.at(0).toObject().value("node_list").isObject());
    // The second group keeps its array, which shows that index 0 alone was altered.
    EXPECT_TRUE(groups.at(1).toObject().value("node_list").isArray());
    EXPECT_FALSE(some.contains("no_such_section")) << "an absent path stays absent";
}

TEST_P(Faults, OversizeBodies) {
    Wire w = wire(QStringLiteral("dev-oversize"));
    // 3*1024*1024+17 = 3145745 bytes. The odd remainder shows that the body is padded to the exact
    // count rather than to a round size.
    const qint64 size = 3 * 1024 * 1024 + 17;
    ASSERT_EQ(admin({{"path", "/user/app"}, {"body", "oversize_json"}, {"size", std::to_string(size)}})
                  .value("code")
                  .toInt(),
              0);
    const WireAnswer json = w.refresh();
    // The padded answer must still parse as a normal envelope with the endpoint's data.
    EXPECT_EQ(json.text.toUtf8().size(), size) << "the plain answer has the size asked for";
    EXPECT_EQ(json.code(), 0);
    EXPECT_TRUE(json.data().contains("user_data"));

    // The bare oversize body is 5 MiB of bytes that are neither JSON nor cipher text.
    server->setFault("/user/app", DevFault{.body = DevFault::Body::oversize, .sizeBytes = 5 * 1024 * 1024});
    const std::string device = w.deviceId.toStdString();
    // The request is made without Wire so that nothing decodes the answer. The encrypted transport
    // posts the sealed form to /e/<device>, and the plain one sends a GET with the device header.
    const auto raw = GetParam() ? http->Post("/e/" + device, httplib::Headers{},
                                             w.sealedForm("GET", "/user/app", std::nullopt))
                                : http->Get("/user/app", httplib::Headers{{"X-Client-Device-Id", device}});
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->body.size(), size_t(5 * 1024 * 1024));
    EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(raw->body)).isNull());
    // The body is not decryptable through either transport.
    EXPECT_FALSE(Encrypt::aesDecrypt(QString::fromStdString(raw->body)));
}

TEST_P(Faults, DripSendsTheAnswerByteByByte) {
    Wire w = wire(QStringLiteral("dev-drip"));
    // A 5 ms gap between bytes is applied to the small null_data answer so that the test stays
    // short.
    ASSERT_EQ(admin({{"path", "/user/app"}, {"body", "null_data"}, {"drip_ms", "5"}}).value("code").toInt(),
              0);
    const std::string device = w.deviceId.toStdString();
    std::string body;
    int pieces = 0;
    // Called once per chunk the client reads; returning true keeps the transfer going, and
    // `pieces` counts the reads.
    auto receive = [&](const char *data, size_t length) {
        body.append(data, length);
        ++pieces;
        return true;
    };
    // The encrypted request is built by hand because a content receiver is needed on a POST. The
    // form keys are joined as they are, while each value is percent-encoded.
    auto fetch = [&] {
        if (!GetParam())
            return http->Get("/user/app", httplib::Headers{{"X-Client-Device-Id", device}}, receive);
        httplib::Request req;
        req.method = "POST";
        req.path = "/e/" + device;
        req.set_header("Content-Type", "application/x-www-form-urlencoded");
        for (const auto &[key, value] : w.sealedForm("GET", "/user/app", std::nullopt))
            req.body += (req.body.empty() ? "" : "&") + key + "=" +
                        QUrl::toPercentEncoding(QString::fromStdString(value)).toStdString();
        req.content_receiver = [&](const char *data, size_t length, uint64_t, uint64_t) {
            return receive(data, length);
        };
        return http->send(req);
    };
    const httplib::Result r = fetch();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // A body that does not decrypt becomes an empty text, so the data check below fails instead of
    // throwing.
    const QString text = GetParam() ? Encrypt::aesDecrypt(QString::fromStdString(body)).value_or(QString())
                                    : QString::fromStdString(body);
    EXPECT_EQ(QJsonDocument::fromJson(text.toUtf8()).object().value("data"), QJsonValue(QJsonValue::Null));
    // Bytes 5 ms apart arrive in (nearly) as many reads.
    EXPECT_GT(pieces, int(body.size()) / 2) << body.size() << " bytes in " << pieces << " reads";
}

// Names the two instances "plain" and "encrypted" in test output.
INSTANTIATE_TEST_SUITE_P(Transports, Faults, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "encrypted" : "plain"; });

// Uses its own in-process server, because these checks need neither transport nor a device.
TEST(FaultSwitch, RefusesIncompleteFaultsAndStopEndsADrip) {
    DevServer server(testOptions());
    ASSERT_TRUE(server.start());
    httplib::Client http("127.0.0.1", server.port());
    // Yields -1 when no answer came back or the answer has no code, so an absent reply never reads
    // as success.
    auto fault = [&](const httplib::Params &params) {
        auto r = http.Post("/__admin/fault", httplib::Headers{}, params);
        return r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body))
                       .object()
                       .value("code")
                       .toInt(-1)
                 : -1;
    };
    // Each of these parameter sets must be refused with a non-zero code.
    const std::vector<httplib::Params> refused{
        {{"body", "null_data"}},                                                   // no path
        {{"path", "/user/app"}, {"body", "sideways"}},                             // no such body
        {{"path", "/user/app"}, {"body", "oversize"}},                             // no size
        {{"path", "/user/app"}, {"body", "oversize_json"}, {"size", "0"}},         // no size
        {{"path", "/user/app"}, {"body", "oversize"}, {"size", "99999999999999"}}, // beyond 512 MiB
        {{"path", "/user/app"}, {"status", "700"}},
    };
    for (const auto &params : refused)
        EXPECT_NE(fault(params), 0);

    // A drip of one byte a minute: stopping the server ends it instead of waiting it out.
    ASSERT_EQ(fault({{"path", "*"}, {"drip_ms", "60000"}}), 0);
    // The 120 s read timeout is longer than the test may take, so the request can end early only
    // because the server stops. Within 200 ms at most a byte or so can have been sent.
    std::thread waiting([&] {
        httplib::Client c("127.0.0.1", server.port());
        c.set_read_timeout(120);
        const auto r = c.Get("/s3c/api-1011fsl.json");
        EXPECT_TRUE(!r || r->body.size() < 10) << "the drip was cut short";
    });
    // Gives the request time to reach its handler before the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    server.stop();
    waiting.join();
}

} // namespace
