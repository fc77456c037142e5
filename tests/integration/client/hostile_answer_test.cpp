// A service that answers slowly or hugely, through the reference service's fault switch: every
// request ends.

#include "integration/client/ServedClient.h"

namespace {

const QString netError = QString::fromUtf8(Api::networkErrorText);
const QString badBody = QString::fromUtf8(Api::badBodyText);

} // namespace

// The deadline over a whole request and the cap on an answer's size, first on the transport, then
// as the user meets them: a toast, a failure of the address, a request that ends.
TEST(HostileAnswers, ADrippingOrHugeAnswerEndsTheRequest) {
    using Body = DevFault::Body;
    using Outcome = HttpResponse::Outcome;
    // The cap is lowered like the time-outs, so the service need not make megabytes.
    const qint64 cap = 256 * 1024;
    const qint64 tooBig = cap + 1;
    const struct {
        const char *name;
        DevFault fault;
        Outcome outcome;
        QString toast;
    } rows[] = {
        {"one byte at a time", {.dripMs = 250}, Outcome::deadline, netError},
        {"a huge text", {.body = Body::oversize, .sizeBytes = tooBig}, Outcome::tooLarge, badBody},
        {"a huge valid answer",
         {.body = Body::oversizeJson, .sizeBytes = tooBig},
         Outcome::tooLarge,
         badBody},
    };
    DevServerOptions options = quietOptions();
    options.apiUrl1 = "http://127.0.0.1:1"; // what a list that did arrive would make the address
    ServedClient s(options);
    ASSERT_TRUE(s.started);
    Api &api = s.client.api;
    // The receive timer never runs out here (a drip is never silent for long, a huge answer takes
    // its time to be made); the deadline is short only where it is the point.
    api.receiveTimeoutMs = 30000;
    api.maxAnswerBytes = cap;
    const QString list = "/s3c/api-1011fsl.json";
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        api.totalTimeoutMs = row.outcome == Outcome::deadline ? 2000 : 60000;
        s.server.clearFaults();
        s.server.setFault(list, row.fault);
        s.server.setFault("/user/app", row.fault);
        const HttpResponse response = s.await(api.http().send({.url = QUrl(s.base + list),
                                                               .receiveTimeoutMs = api.receiveTimeoutMs,
                                                               .totalTimeoutMs = api.totalTimeoutMs,
                                                               .maxBodyBytes = cap}));
        EXPECT_EQ(response.outcome, row.outcome) << response.error.toStdString();
        EXPECT_TRUE(response.body.isEmpty());

        for (bool sealed : {false, true}) {
            s.client.world.toast.texts.clear();
            api._apiHostRetryMap.clear();
            const QVariantMap result =
                s.await(api.invokeRequest("GET", "/user/app", {.apiNeedEncrypt = sealed}));
            EXPECT_TRUE(result.value(Api::badResponseKey).toBool()) << "sealed " << sealed;
            EXPECT_EQ(s.client.world.toast.texts, QStringList{row.toast});
            EXPECT_EQ(s.failures(), 1);
        }
    }

    // An answer of exactly the cap is read whole; the shipped cap stops a service's megabytes.
    s.server.clearFaults();
    s.server.setFault(list, {.body = Body::oversizeJson, .sizeBytes = cap});
    const HttpResponse whole = s.await(api.http().send({.url = QUrl(s.base + list), .maxBodyBytes = cap}));
    EXPECT_EQ(whole.outcome, Outcome::ok);
    EXPECT_EQ(whole.body.size(), cap);
    s.server.setFault(list, {.body = Body::oversize, .sizeBytes = defaultMaxAnswerBytes + 1});
    EXPECT_EQ(s.await(api.http().send({.url = QUrl(s.base + list)})).outcome, Outcome::tooLarge);

    // The endpoint list has a deadline of its own: a dripping location gives way to the next.
    s.server.clearFaults();
    s.server.setFault(list, {.dripMs = 250});
    CloudApi &cloud = s.client.cloud;
    cloud.totalTimeoutMs = 1500;
    s.client.world.settings->setSystem("cloudApiUrl", s.base + list);
    s.await(cloud.fetchAndUpdateApiUrl());
    EXPECT_EQ(s.client.global.localData().value("apiRootUrl"), s.base);
}
