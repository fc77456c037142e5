// A service that answers badly, slowly or hugely, through the reference service's fault switch:
// nothing the client holds or saved is replaced, and every request ends.

#include "integration/client/ServedClient.h"

namespace {

const QString netError = QString::fromUtf8(Api::networkErrorText);
const QString badBody = QString::fromUtf8(Api::badBodyText);

/// The global data body saved for the next start.
QVariantMap savedBody(ClientWorld &c) {
    return Global::getApiBodyByRaw(c.world.preferences.values.value("globalBody")).value_or(QVariantMap());
}

/// The published nodes by id, group by group (their other fields move with time).
QList<QList<qint64>> nodeIds(const QVariant &groups) {
    QList<QList<qint64>> ids;
    for (const QVariant &group : groups.toList()) {
        ids.append(QList<qint64>());
        for (const QVariant &node : group.toMap().value("node_list").toList())
            ids.last().append(Tools::getIntValue(node.toMap(), {"node_id"}));
    }
    return ids;
}

} // namespace

TEST(HostileAnswers, ABrokenGlobalAnswerNeverReplacesWhatIsHeldOrSaved) {
    using Body = DevFault::Body;
    const struct {
        const char *name;
        DevFault fault;
        bool applied;    // updateGlobalData went through (an answer was read)
        qint64 code = 0; // the code the account checks then read
    } rows[] = {
        {"code as a numeric text: the abnormal account",
         {.body = Body::codeText, .codeText = "30012"},
         true,
         30012},
        {"code as other text", {.body = Body::codeText, .codeText = "ok"}, false},
        {"data null", {.body = Body::nullData}, false},
        {"every section of another type", {.body = Body::wrongTypes}, true},
        {"user fields of another type",
         {.body = Body::wrongTypes, .fields = {"user_data.vip_time_seconds", "user_data.token"}},
         true},
        {"a node list of another type",
         {.body = Body::wrongTypes, .fields = {"node_group_list.0.node_list"}},
         true},
        {"code zero as a text", {.body = Body::codeText}, true},
    };
    ServedClient s;
    ASSERT_TRUE(s.started);
    RecordingPage scaffold(s.client.world.env);
    scaffold.start();
    Global &g = s.client.global;
    ASSERT_TRUE(s.await(g.updateGlobalData(true)));
    const QVariantMap selected =
        g.nodeGroupList().first().toMap().value("node_list").toList().first().toMap();
    g.setLocal("selectedNode", selected);
    ASSERT_TRUE(g.save());
    const QList<QList<qint64>> nodes = nodeIds(g.nodeGroupList());
    const qint64 userId = g.userInt("user_id");
    const QString token = s.client.api.token;
    ASSERT_FALSE(token.isEmpty());
    ASSERT_GT(userId, 0);

    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        s.server.setFault("/user/app", row.fault);
        const int checks = scaffold.count(GlobalAction::checkResult);
        EXPECT_EQ(s.await(g.updateGlobalData(true, {.needDispatchCheckResult = false})), row.applied);
        if (row.applied) {
            EXPECT_EQ(g.apiBody().value("code").toLongLong(), row.code);
            EXPECT_EQ(scaffold.count(GlobalAction::checkResult), checks + (row.code != 0 ? 1 : 0));
        } else {
            EXPECT_EQ(s.failures(), 2) << "refused like a bad body, and asked once more";
        }
        EXPECT_EQ(nodeIds(g.nodeGroupList()), nodes);
        EXPECT_EQ(g.userInt("user_id"), userId);
        EXPECT_EQ(g.userString("token"), token);
        EXPECT_GT(g.userInt("vip_time_seconds"), 0) << "no plan ran out";
        EXPECT_EQ(s.client.api.token, token);
        EXPECT_EQ(g.selectedNode().value("node_id"), selected.value("node_id"));
        const QVariantMap saved = savedBody(s.client);
        EXPECT_EQ(nodeIds(Tools::getValue(saved, {"data", "node_group_list"})), nodes);
        EXPECT_EQ(Tools::getStringValue(saved, {"data", "user_data", "token"}), token);
        EXPECT_TRUE(s.client.world.toast.texts.isEmpty()) << "the global data request shows no failure";
        s.server.clearFaults();
        s.client.api._apiHostRetryMap.clear();
    }

    // A renewal that answers without data is told like a bad body and changes nothing.
    s.server.setFault("/user/account/renew", {.body = Body::nullData});
    EXPECT_FALSE(s.await(g.renewAccount()));
    EXPECT_EQ(s.client.world.toast.texts, QStringList{badBody});
    EXPECT_EQ(s.client.api.token, token);
    EXPECT_EQ(g.selectedNode().value("node_id"), selected.value("node_id"));
}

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
