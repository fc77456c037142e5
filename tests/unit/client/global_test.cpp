/*
 * Exercises the Global object that turns an API response body into the client's sections, user,
 * selected node and stored data. The helpers build bodies as maps. These are fed as maps to
 * loadGlobalData, or as JSON text to updateData, updateDataOffThread and the preferences that init
 * restores from. A body is read, its sections and user are applied, and the selected node is
 * matched against the published nodes. Its text is then saved under globalBody, and the tests
 * check that rejected or unreadable bodies stop before that save. Startup tests aim the API at a
 * closed loopback port, so only what storage restores is seen.
 */
#include "unit/client/ClientWorld.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

// A node record with a fixed loopback address and port. Only the id and name vary between tests.
QVariantMap node(int id, const QString &name) {
    return {{"node_id", id}, {"name", name}, {"server_ip", "127.0.0.1"}, {"server_port", 443}};
}

// By default this is a full successful body. Node 5 is published twice, as "first" in g1 and
// "second" in g2, so a selection of node 5 shows which match wins. A nonzero code also sets the
// message to "bad".
QVariantMap body(int code = 0, int unread = 3) {
    QVariantMap data{
        {"user_data",
         QVariantMap{
             {"token", "tok-1"}, {"email", "a@b.c"}, {"count_unread_message", unread}, {"user_id", 7}}},
        {"ui_visible_data", QVariantMap{{"global_check_in", true}}},
        {"page_link_data", QVariantMap{{"api_alt", "https://alt.example"}}},
        {"app_image_text_data", QVariantMap{{"server_time", "10:00"}}},
        {"enum_data", QVariantMap{{"feedback_type", QVariantList{"a"}}}},
        {"node_group_list",
         QVariantList{
             QVariantMap{{"name", "g1"}, {"node_list", QVariantList{node(5, "first"), node(6, "x")}}},
             QVariantMap{{"name", "g2"}, {"node_list", QVariantList{node(5, "second")}}}}},
        {"product_group_list", QVariantList{QVariantMap{{"name", "p"}}}},
        {"faq_group_list", QVariantList{QVariantMap{{"name", "f"}}}},
        {"unread_message_data", QVariantMap{{"title", "hello"}}},
    };
    return {{"code", code}, {"message", code ? "bad" : ""}, {"data", data}};
}

// Returns the compact JSON text of a map, the form that updateData and the stored preferences
// take.
QString json(const QVariantMap &map) {
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

/// A loopback address where nothing listens: every request fails at once.
QString deadRoot() {
    // Port 0 lets the system pick a free port. The server is destroyed on return and closes it,
    // leaving an address that refuses connections.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
}

} // namespace

// No text at all gives an empty map. Text that is not a JSON object, including valid arrays, null
// and bare numbers, gives no value.
TEST(GlobalBody, GetApiBodyByRaw) {
    EXPECT_EQ(Global::getApiBodyByRaw(std::nullopt), QVariantMap());
    for (const char *bad : {"", "not json", "[1,2]", "null", "3", "{\"a\":"})
        EXPECT_FALSE(Global::getApiBodyByRaw(QString(bad)).has_value()) << bad;
    EXPECT_EQ(Global::getApiBodyByRaw(QString("{\"code\":0}"))->value("code").toInt(), 0);
}

// The selection starts as a stale node 5. After loading, it takes the last published node 5,
// "second" from g2, rather than the first.
TEST(GlobalLoad, SectionsTokenUserAndSelectedNodeFollowsLastMatch) {
    ClientWorld c;
    c.global.setLocal("selectedNode", node(5, "stale"));
    // Loading also copies the user's token into the API object, whose token the request headers
    // carry.
    c.global.loadGlobalData(body());
    EXPECT_EQ(c.api.token, "tok-1");
    EXPECT_TRUE(c.global.uiVisibleData().value("global_check_in").toBool());
    EXPECT_EQ(c.global.pageLinkData().value("api_alt"), "https://alt.example");
    EXPECT_EQ(c.global.imageTextData().value("server_time"), "10:00");
    EXPECT_EQ(c.global.enumData().size(), 1);
    EXPECT_EQ(c.global.nodeGroupList().size(), 2);
    EXPECT_EQ(c.global.productGroupList().size(), 1);
    EXPECT_EQ(c.global.faqGroupList().size(), 1);
    EXPECT_EQ(c.global.userString("email"), "a@b.c");
    EXPECT_EQ(c.global.userInt("user_id"), 7);
    EXPECT_EQ(c.global.countUnreadMessage(), 3);
    EXPECT_EQ(c.global.unreadMessageData().toMap().value("title"), "hello");
    EXPECT_EQ(c.global.selectedNode().value("name"), "second");
}

TEST(GlobalLoad, ABodyReadAsTextCarriesItsNodeKeysAndTheSelectionFollowsThem) {
    // The keys read with the body find the selection as the records do: the last match.
    ClientWorld c;
    c.global.setLocal("selectedNode", node(5, "stale"));
    // Text input builds a node index alongside the records. Its entries hold group and node
    // positions: groups()[1] starts with group 1, and g1's last entry is node 1, its second node.
    ASSERT_TRUE(c.global.updateData(QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(body())).toJson())));
    EXPECT_EQ(c.global.selectedNode().value("name"), "second");
    ASSERT_TRUE(c.global.nodeIndex());
    // The index reports that it covers the node group list now held.
    EXPECT_TRUE(c.global.nodeIndex()->indexes(c.global.nodeGroupList()));
    ASSERT_EQ(c.global.nodeIndex()->groups().size(), 2);
    EXPECT_EQ(c.global.nodeIndex()->groups()[1].first().group, 1);
    EXPECT_EQ(c.global.nodeIndex()->groups()[0].last().node, 1);
    EXPECT_EQ(c.global.nodeIndex()->groups()[0].last().address, "127.0.0.1");

    // A selection that is not published stays as it was.
    c.global.setLocal("selectedNode", node(9, "kept"));
    ASSERT_TRUE(c.global.updateData(QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(body(0, 4))).toJson())));
    EXPECT_EQ(c.global.selectedNode().value("name"), "kept");
}

// A removed section and a null one both read as empty. With no user_data, the token becomes empty
// and the unread count 0. With nothing stored, no selection is made up.
TEST(GlobalLoad, MissingSectionsAreEmptyAndNoSelectionStaysEmpty) {
    ClientWorld c;
    QVariantMap b = body();
    QVariantMap data = b["data"].toMap();
    data.remove("enum_data");
    data.remove("user_data");
    data.insert("page_link_data", QVariant()); // null section
    b["data"] = data;
    c.global.loadGlobalData(b);
    EXPECT_TRUE(c.global.enumData().isEmpty());
    EXPECT_TRUE(c.global.pageLinkData().isEmpty());
    EXPECT_EQ(c.global.nodeGroupList().size(), 2);
    EXPECT_EQ(c.api.token, "");
    EXPECT_TRUE(c.global.user().isEmpty());
    EXPECT_EQ(c.global.countUnreadMessage(), 0);
    EXPECT_TRUE(c.global.selectedNode().isEmpty());
}

TEST(GlobalUpdate, StoredBodyNeverOverridesLoweredUnreadCount) {
    ClientWorld c;
    ASSERT_TRUE(c.global.updateData(json(body(0, 3))));
    // Lowers the session count as reading messages would, below the 3 that the body carries.
    c.global.session().update([&](SessionData &d) { d.unreadCount = 1; }); // the message page read two
    // A body marked as restored from storage gets _is_local_data on apiBody and must not raise the
    // lowered count back to 3.
    ASSERT_TRUE(c.global.updateData(json(body(0, 3)), /*isLocalData=*/true));
    EXPECT_EQ(c.global.countUnreadMessage(), 1);
    EXPECT_TRUE(c.global.apiBody().value("_is_local_data").toBool());
    // A body fresh from the server is not bound by the lowered count, so 9 replaces 1.
    ASSERT_TRUE(c.global.updateData(json(body(0, 9))));
    EXPECT_EQ(c.global.countUnreadMessage(), 9);
}

TEST(GlobalUpdate, SuccessSavesAndSignalsRejectedBodyIsNeverPersisted) {
    ClientWorld c;
    // RecordingPage records the actions dispatched to pages, so the rejected body's account check
    // can be counted.
    RecordingPage scaffold(c.world.env);
    scaffold.start();
    QSignalSpy applied(&c.global, &Global::globalDataApplied);

    const QString good = json(body());
    ASSERT_TRUE(c.global.updateData(good));
    EXPECT_EQ(applied.count(), 1);
    // The exact received text is kept under globalBody.
    EXPECT_EQ(c.world.preferences.values.value("globalBody"), good);
    // The body is a preference of its own, not quoted inside the local data.
    EXPECT_FALSE(Settings::readObject(c.world.preferences, "localData").contains("apiRawData"));

    // Code 30012 is refused: no signal fires, nothing is saved and one checkResult action is sent.
    // Yet apiBody holds the body, while the sections keep the earlier values.
    EXPECT_FALSE(c.global.updateData(json(body(30012))));
    EXPECT_EQ(applied.count(), 1);
    EXPECT_EQ(scaffold.count(GlobalAction::checkResult), 1);
    EXPECT_EQ(c.global.apiBody().value("code").toInt(), 30012); // the account checks read it
    EXPECT_EQ(c.global.nodeGroupList().size(), 2);              // sections keep their values
    EXPECT_EQ(c.global.userString("email"), "a@b.c");

    c.global.setLocal("socks5ProxyPort", 10795); // someone else saves meanwhile
    // A later save writes the local data anew but leaves globalBody at the last accepted text, not
    // the rejected one.
    ASSERT_TRUE(c.global.save());
    const QVariantMap after = Settings::readObject(c.world.preferences, "localData");
    EXPECT_EQ(c.world.preferences.values.value("globalBody"), good);
    EXPECT_EQ(after.value("socks5ProxyPort").toInt(), 10795);

    // Unreadable text fails before apiBody is touched, so the rejected body stays there.
    EXPECT_FALSE(c.global.updateData(QString("garbage")));
    EXPECT_EQ(c.global.apiBody().value("code").toInt(), 30012);
}

TEST(GlobalSave, RefusedWriteIsReported) {
    ClientWorld c;
    // With preference writes refused, save reports false, while updateData still applies and
    // returns true.
    c.world.preferences.failWrites = true;
    EXPECT_FALSE(c.global.save());
    EXPECT_TRUE(c.global.updateData(json(body()))); // the update itself still applies
    EXPECT_EQ(c.global.nodeGroupList().size(), 2);
}

TEST(GlobalGuide, DueOnFirstRunOnlyUntilShown) {
    ClientWorld c;
    // The guide is due until setShowedGuidePage stores false under guideKey in the local data.
    EXPECT_TRUE(c.global.shouldShowGuidePage());
    c.global.setShowedGuidePage();
    EXPECT_FALSE(c.global.shouldShowGuidePage());
    EXPECT_EQ(Settings::readObject(c.world.preferences, "localData").value(c.global.guideKey()), false);
}

TEST(GlobalInit, RestoresStoredDataSetsTimesAndFailsWithoutService) {
    // The body as a preference of its own, and quoted inside the local data as older builds kept it.
    for (const bool ownPreference : {true, false}) {
        SCOPED_TRACE(ownPreference ? "own preference" : "inside the local data");
        ClientWorld c;
        // The stored selection is node 6 named "old", while the restored body publishes node 6 as
        // "x", so the selection is refreshed from it. apiRootUrl points at a closed port, so the
        // request fails.
        QVariantMap stored{{"selectedNode", node(6, "old")}, {"apiRootUrl", deadRoot()}};
        if (ownPreference)
            c.world.preferences.values.insert("globalBody", json(body()));
        else
            stored.insert("apiRawData", json(body()));
        c.world.preferences.values.insert("localData", json(stored));
        // An earlier first-run time must survive init, while currentInitTime is set to the world
        // clock.
        c.world.settings->setSystem("globalInitTime", qint64(123));
        QSignalSpy loaded(&c.global, &Global::globalApiLoadedChanged);

        // init fails because nothing answers, yet the stored body is still rendered. The request
        // time stays 0, no loaded signal fires and no toast is shown.
        const bool ok = QCoro::waitFor(c.global.init());
        EXPECT_FALSE(ok); // nobody answers
        EXPECT_EQ(c.global.lastGlobalRequestTime(), 0);
        EXPECT_FALSE(c.global.globalApiLoaded());
        EXPECT_EQ(loaded.count(), 0);
        EXPECT_EQ(c.global.nodeGroupList().size(), 2); // rendered from storage
        EXPECT_EQ(c.global.selectedNode().value("name"), "x");
        // Stored local data that lacks the guide key counts as a returning user, not a first run.
        EXPECT_FALSE(c.global.shouldShowGuidePage()); // stored data without the guide key
        // The device id sent to the API is Tools::strToMd5 of the world's device id.
        EXPECT_EQ(c.api.deviceId, Tools::strToMd5(c.world.deviceId.id));
        EXPECT_EQ(c.world.settings->getSystem("globalInitTime").toLongLong(), 123);
        EXPECT_EQ(c.world.settings->getSystem("currentInitTime").toLongLong(), c.world.clock.now);
        EXPECT_TRUE(c.world.toast.texts.isEmpty()); // the global data request shows no failure toast
        // A second init against the same closed address fails the same way.
        EXPECT_FALSE(QCoro::waitFor(c.global.init()));
    }
}

TEST(GlobalInit, FirstRunAndDamagedStoreKeepDefaults) {
    ClientWorld c;
    // Unparsable local data is copied to localData.corrupt and defaults such as proxy port 10793
    // are used. With no earlier init time, globalInitTime becomes now.
    c.world.preferences.values.insert("localData", "{broken");
    // The forced address overrides any stored root and makes the request fail.
    c.world.settings->setSystem("forcedApiUrl", deadRoot());
    EXPECT_FALSE(QCoro::waitFor(c.global.init()));
    EXPECT_TRUE(c.global.shouldShowGuidePage());
    EXPECT_EQ(c.global.localData().value("socks5ProxyPort").toInt(), 10793);
    EXPECT_EQ(c.world.preferences.values.value("localData.corrupt"), "{broken");
    EXPECT_EQ(c.world.settings->getSystem("globalInitTime").toLongLong(), c.world.clock.now);
}

TEST(GlobalInit, AStoredBodyThatCannotBeAppliedIsNotRenderedFrom) {
    // Kept by an older build, which saved whatever came with a code it read as 0.
    for (const char *raw : {R"({"code":0,"message":"","data":null})", R"({"code":"x","data":{}})"}) {
        SCOPED_TRACE(raw);
        ClientWorld c;
        const QVariantMap stored{{"apiRawData", QString(raw)}, {"selectedNode", node(6, "old")}};
        c.world.preferences.values.insert("localData", json(stored));
        c.world.settings->setSystem("forcedApiUrl", deadRoot());
        EXPECT_FALSE(QCoro::waitFor(c.global.init()));
        EXPECT_TRUE(c.global.nodeGroupList().isEmpty());
        EXPECT_EQ(c.global.selectedNode().value("name"), "old");
        // A good body then applies as on a first run, and is what is saved.
        ASSERT_TRUE(c.global.updateData(json(body())));
        EXPECT_EQ(Global::getApiBodyByRaw(c.world.preferences.values.value("globalBody"))->value("code"), 0);
    }
}

// A body read on a worker thread is applied on the UI thread exactly as one read there; one applied
// while it was being read is what its wrongly typed sections fall back on.
TEST(GlobalUpdate, ABodyReadOffTheUiThreadAppliesLikeOneReadOnIt) {
    ClientWorld c;
    ASSERT_TRUE(c.global.updateData(json(body())));

    // next carries unread 5 and a node_group_list of the wrong type, while meanwhile carries the
    // single group g3.
    QVariantMap next = body(0, 5);
    QVariantMap data = next["data"].toMap();
    data["node_group_list"] = "not a list";
    next["data"] = data;

    QVariantMap meanwhile = body();
    QVariantMap meanwhileData = meanwhile["data"].toMap();
    meanwhileData["node_group_list"] =
        QVariantList{QVariantMap{{"name", "g3"}, {"node_list", QVariantList{node(9, "meanwhile")}}}};
    meanwhile["data"] = meanwhileData;

    // The workers are kept busy until the other body is applied: a read that ended at once would
    // be applied within the call, before it.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int workers = pool->maxThreadCount();
    // Shared pointers keep both semaphores alive for the queued lambdas, whichever side finishes
    // last.
    auto held = std::make_shared<QSemaphore>();
    auto free = std::make_shared<QSemaphore>();
    // Each worker releases held and then blocks on free. Taking the workers count of held permits
    // therefore waits until every pool thread is blocked.
    for (int i = 0; i < workers; ++i)
        pool->start([held, free] {
            held->release();
            free->acquire();
        });
    held->acquire(workers);
    // With no free worker the read cannot finish, so meanwhile is applied below before it.
    QCoro::Task<bool> reading = c.global.updateDataOffThread(json(next));
    const bool appliedMeanwhile = c.global.updateData(json(meanwhile)); // applied while the first is read
    // Unblocks every worker, letting the off-thread read finish and be applied.
    free->release(workers);
    ASSERT_TRUE(appliedMeanwhile);
    EXPECT_TRUE(QCoro::waitFor(reading));
    // The unread count of 5 comes from next. Its mistyped node list falls back on g3 from
    // meanwhile, and the saved text is the body as applied, holding meanwhile's node.
    EXPECT_EQ(c.global.countUnreadMessage(), 5);
    ASSERT_EQ(c.global.nodeGroupList().size(), 1) << "kept from the body applied meanwhile";
    EXPECT_EQ(c.global.nodeGroupList()[0].toMap().value("name"), "g3");
    EXPECT_TRUE(c.world.preferences.values.value("globalBody").contains("meanwhile"))
        << "the kept text is the applied body";

    // What cannot be applied changes nothing, as on the UI thread.
    for (const QString &bad : {QString("garbage"), json({{"code", 0}, {"data", QVariant()}})}) {
        QCoro::Task<bool> refused = c.global.updateDataOffThread(bad);
        EXPECT_FALSE(QCoro::waitFor(refused)) << bad.toStdString();
        EXPECT_EQ(c.global.countUnreadMessage(), 5);
        EXPECT_EQ(c.global.nodeGroupList().size(), 1);
    }
}
