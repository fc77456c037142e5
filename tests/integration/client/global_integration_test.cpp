#include "integration/client/ServedClient.h"

#include <QSignalSpy>

namespace {

struct Scaffolded : ServedClient {
    using ServedClient::ServedClient;
    Scaffolded() { scaffold.start(); }
    RecordingPage scaffold{client.world.env};
};

} // namespace

TEST(GlobalService, InitLoadsRendersAndSchedulesTheChecks) {
    Scaffolded s;
    ASSERT_TRUE(s.started);
    s.pinRoot();
    Global &g = s.client.global;
    QSignalSpy applied(&g, &Global::globalDataApplied);
    EXPECT_TRUE(s.await(g.init()));
    EXPECT_TRUE(g.globalApiLoaded());
    EXPECT_FALSE(g.nodeGroupList().isEmpty());
    EXPECT_FALSE(s.client.api.token.isEmpty());
    EXPECT_TRUE(g.shouldShowGuidePage()); // first run
    EXPECT_EQ(applied.count(), 1);
    EXPECT_EQ(s.scaffold.count(GlobalAction::updated), 1);
    EXPECT_EQ(s.scaffold.count(GlobalAction::checkResult), 0);
    s.client.world.clock.advance(Global::checkResultDelayMs);
    EXPECT_TRUE(waitUntil([&] { return s.scaffold.count(GlobalAction::checkResult) == 1; }));
    // What the next start renders from before the network answers.
    EXPECT_EQ(
        Global::getApiBodyByRaw(s.client.world.preferences.values.value("globalBody"))->value("code").toInt(),
        0);
}

TEST(GlobalService, SecondCallWithinThirtySecondsReappliesStoredBody) {
    Scaffolded s;
    ASSERT_TRUE(s.started);
    Global &g = s.client.global;
    ASSERT_TRUE(s.await(g.updateGlobalData(false)));
    const qint64 first = g.lastGlobalRequestTime();
    EXPECT_FALSE(g.apiBody().value("_is_local_data").toBool());
    g.session().update(
        [&](SessionData &d) { d.unreadCount = 0; }); // the message pages read everything meanwhile

    s.server.setFault("/user/app", {.body = DevFault::Body::drop}); // proves no request is made
    s.client.world.clock.advance(10'000);
    bool called = false;
    ASSERT_TRUE(s.await(
        g.updateGlobalData(false, {.needDispatchCheckResult = false, .onUpdated = [&] { called = true; }})));
    EXPECT_TRUE(called);
    EXPECT_EQ(g.lastGlobalRequestTime(), first);
    EXPECT_TRUE(g.apiBody().value("_is_local_data").toBool());
    EXPECT_EQ(g.countUnreadMessage(), 0);
    EXPECT_EQ(s.failures(), 0);
    EXPECT_EQ(s.scaffold.count(GlobalAction::updated), 2);

    // Past the window the backend is asked again (and fails twice: the retry).
    s.client.world.clock.advance(21'000);
    EXPECT_FALSE(s.await(g.updateGlobalData(false)));
    EXPECT_EQ(s.failures(), 2);
    EXPECT_EQ(g.lastGlobalRequestTime(), 0);
    EXPECT_EQ(s.scaffold.count(GlobalAction::updated), 2);
    s.client.world.clock.advance(Global::checkResultDelayMs);
    // Only the first call asked for the checks; the scaffold's own update below is the sync point.
    s.server.clearFaults();
    ASSERT_TRUE(s.await(g.updateGlobalData(true)));
    s.client.world.clock.advance(Global::checkResultDelayMs);
    EXPECT_TRUE(waitUntil([&] { return s.scaffold.count(GlobalAction::checkResult) == 2; }));
}

TEST(GlobalService, EveryLivePageHearsTheUpdateAndTheChecks) {
    Scaffolded s;
    ASSERT_TRUE(s.started);
    RecordingPage other(s.client.world.env);
    other.start();
    ASSERT_TRUE(s.await(s.client.global.updateGlobalData(true)));
    s.client.world.clock.advance(Global::checkResultDelayMs);
    EXPECT_TRUE(waitUntil([&] { return other.count(GlobalAction::checkResult) == 1; }));
    EXPECT_EQ(other.count(GlobalAction::updated), 1);
    EXPECT_EQ(s.scaffold.count(GlobalAction::updated), 1);

    // A page that died before the delay ran out gets nothing and nothing breaks. The scaffold's
    // check, due at the same moment, is the sync point.
    ASSERT_TRUE(s.await(s.client.global.updateGlobalData(true)));
    other.dispose();
    s.client.world.clock.advance(Global::checkResultDelayMs);
    EXPECT_TRUE(waitUntil([&] { return s.scaffold.count(GlobalAction::checkResult) == 2; }));
    EXPECT_EQ(other.count(GlobalAction::checkResult), 1);
}

TEST(GlobalService, AbnormalAccountKeepsSectionsAndAsksForTheChecks) {
    Scaffolded s;
    ASSERT_TRUE(s.started);
    Global &g = s.client.global;
    ASSERT_TRUE(s.await(g.updateGlobalData(true)));
    const int groups = g.nodeGroupList().size();
    s.server.setAccountFlag(s.client.api.deviceId, "abnormal", true);
    EXPECT_TRUE(s.await(g.updateGlobalData(true))); // an answer came: the update ran
    EXPECT_NE(g.apiBody().value("code").toInt(), 0);
    EXPECT_EQ(g.nodeGroupList().size(), groups);
    EXPECT_EQ(s.scaffold.count(GlobalAction::checkResult), 1); // at once, from updateData
}

TEST(GlobalService, RenewAccountReplacesTheSessionUser) {
    Scaffolded s;
    ASSERT_TRUE(s.started);
    Global &g = s.client.global;
    ASSERT_TRUE(s.await(g.updateGlobalData(true)));
    const QString before = g.userString("token");
    const int sessionsBefore = static_cast<int>(s.scaffold.sessions().size());
    EXPECT_TRUE(s.await(g.renewAccount()));
    // Every live page follows the session, which now holds the fresh account.
    EXPECT_NE(g.userString("token"), before);
    EXPECT_GT(s.scaffold.sessions().size(), sessionsBefore);
    EXPECT_EQ(s.scaffold.sessions().last().user(), g.user());

    s.client.useRoot(deadRoot());
    EXPECT_FALSE(s.await(g.renewAccount()));
    EXPECT_FALSE(s.client.world.toast.texts.isEmpty()); // the renew request shows its failure
}

TEST(GlobalService, RefreshTimerHonoursTheBackground) {
    ServedClient s; // no scaffold: the only sleeper left after a tick is the timer itself
    ASSERT_TRUE(s.started);
    s.pinRoot();
    Global &g = s.client.global;
    ASSERT_TRUE(s.await(g.init()));
    QSignalSpy applied(&g, &Global::globalDataApplied);
    auto &clock = s.client.world.clock;
    auto tick = [&] {
        const int before = applied.count();
        clock.advance(Global::refreshPeriodMs);
        EXPECT_TRUE(waitUntil([&] { return clock.sleepers() == 1; })); // the timer woke and re-armed
        // A refresh stamps its request time before the timer sleeps again.
        const bool refreshed = g.lastGlobalRequestTime() == clock.now / 1000;
        if (refreshed) {
            EXPECT_TRUE(waitUntil([&] { return applied.count() > before; }, 30000));
        }
        return refreshed;
    };
    EXPECT_TRUE(tick()); // tick counter 0
    g.setAppLifecycleState(AppLifecycleState::paused);
    int refreshed = 0;
    for (int i = 0; i < 9; ++i) // counters 1..9
        refreshed += tick();
    EXPECT_EQ(refreshed, 0);
    EXPECT_TRUE(tick()); // the counter wrapped to 0: the tenth tick refreshes
    g.setAppLifecycleState(AppLifecycleState::resumed);
    EXPECT_TRUE(tick());
    EXPECT_TRUE(tick());
}

// A service whose endpoint list names addresses of its own (none of them answers).
static DevServerOptions listedAddresses() {
    DevServerOptions o = quietOptions();
    o.apiUrl1 = "http://127.0.0.1:1";
    o.apiUrl2 = "http://127.0.0.1:2";
    o.cloudUrl = "http://127.0.0.1:3/s3c/api-1011fsl.json";
    return o;
}

TEST(CloudEndpoints, MirrorChainUpdatesAddresses) {
    const DevServerOptions o = listedAddresses();
    ServedClient s(o);
    ASSERT_TRUE(s.started);
    ClientWorld &c = s.client;
    const QString dead = deadRoot() + "/s3c/api-1011fsl.json";
    c.world.settings->setSystem("cloudApiUrl", dead);
    c.cloud.mirrorLocations = {"http://cfg.example/s3c/api-1011fsl.json", s.base + "/s3c/api-1011fsl.json"};
    s.await(c.cloud.fetchAndUpdateApiUrl());
    EXPECT_EQ(c.global.localData().value("apiRootUrl"), o.apiUrl1);
    EXPECT_EQ(c.global.pageLinkData().value("api_alt"), o.apiUrl2);
    EXPECT_EQ(c.world.settings->getSystem("cloudApiUrl"), o.cloudUrl);

    // A forced address wins whatever the list says.
    c.world.settings->setSystem("forcedApiUrl", s.base);
    EXPECT_EQ(c.api.getApiRootUrl(), s.base);
    EXPECT_TRUE(Api::isResponseOk(s.await(c.api.invokeRequest("GET", "/user/app"))));
}

TEST(CloudEndpoints, ASessionPointedAtOneServiceAsksOnlyThatService) {
    const DevServerOptions o = listedAddresses();
    ServedClient s(o);
    ASSERT_TRUE(s.started);
    ClientWorld &c = s.client;
    c.world.env.platform.apiRootOverride = s.base;
    const QString stored = deadRoot() + "/s3c/api-1011fsl.json";
    c.world.settings->setSystem("cloudApiUrl", stored);
    c.cloud.mirrorLocations = {deadRoot() + "/s3c/api-1011fsl.json"};
    s.await(c.cloud.fetchAndUpdateApiUrl());
    EXPECT_EQ(c.global.pageLinkData().value("api_alt"), o.apiUrl2);
    EXPECT_EQ(c.world.settings->getSystem("cloudApiUrl"), stored)
        << "the session's list location is not kept";
    EXPECT_EQ(c.api.getApiRootUrl(), s.base) << "the session's address still wins";
}

// A session started with --api-root answers, fails and learns from that service alone; the
// addresses saved for the user's next normal start stay theirs.
TEST(CloudEndpoints, ASessionPointedAtOneServiceSavesNotItsAddress) {
    ServedClient s(listedAddresses());
    ASSERT_TRUE(s.started);
    ClientWorld &c = s.client;
    c.world.env.platform.apiRootOverride = s.base;
    const QString mine = "https://api.user.example";
    c.world.preferences.values.insert("localData", QString(R"({"apiRootUrl":"%1"})").arg(mine));
    ASSERT_TRUE(s.await(c.global.init()));
    s.await(c.cloud.fetchAndUpdateApiUrl());
    s.server.setFault("/user/app", {.httpStatus = 500});
    for (int i = 0; i < 2; ++i) // four failures in a row: a normal session swaps its addresses
        EXPECT_FALSE(s.await(c.global.updateGlobalData(true)));
    EXPECT_EQ(c.api.getApiRootUrl(), s.base);
    ASSERT_TRUE(c.global.save());
    EXPECT_EQ(Settings::readObject(c.world.preferences, "localData").value("apiRootUrl"), mine);
}

TEST(CloudEndpoints, NothingAnswersOrListWithoutCloudUrl) {
    ServedClient s;
    ASSERT_TRUE(s.started);
    ClientWorld &c = s.client;
    c.world.settings->setSystem("cloudApiUrl", deadRoot() + "/s3c/api-1011fsl.json");
    c.global.session().setPageLink("api_alt", "https://alt.example");
    s.server.setFault("/s3c/api-1011fsl.json", {.body = DevFault::Body::notJson});
    c.cloud.mirrorLocations = {s.base + "/s3c/api-1011fsl.json", deadRoot()};
    s.await(c.cloud.fetchAndUpdateApiUrl());
    EXPECT_EQ(c.global.localData().value("apiRootUrl"), s.base);
    EXPECT_EQ(c.global.pageLinkData().value("api_alt"), "https://alt.example");
}

TEST(CloudEndpoints, FetchRunsFromInitAfterItsDelay) {
    DevServerOptions o = quietOptions();
    o.cloudUrl = "http://127.0.0.1:3/s3c/api-1011fsl.json";
    ServedClient s(o);
    ASSERT_TRUE(s.started);
    ClientWorld &c = s.client;
    const QString first = s.base + "/s3c/api-1011fsl.json";
    c.world.settings->setSystem("cloudApiUrl", first);
    s.pinRoot();
    ASSERT_TRUE(s.await(c.global.init()));
    c.world.clock.advance(Global::cloudFetchDelayMs - 1);
    EXPECT_EQ(c.world.settings->getSystem("cloudApiUrl"), first);
    c.world.clock.advance(1);
    EXPECT_TRUE(waitUntil([&] { return c.world.settings->getSystem("cloudApiUrl") == o.cloudUrl; }, 30000));
}
