/*
 * Tests ProxyService through ProxyWorld. Starts and stops go through the scripted channel and wait
 * out a delay on the fake clock. They post switching marks to the scaffold, update the tray label,
 * and on failure move the SOCKS port and save it after a delay. The tests also cover mode changes,
 * core events sent by the host, and the static helpers for mode names and start arguments. Each
 * test scripts replies and random draws first, then lets queued replies arrive and advances the
 * clock to exact boundaries.
 */
#include "ProxyTestWorld.h"
#include "common/Settings.h"
#include "proxy/ProxyMode.h"
#include "support/LogCapture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <memory>
#include <vector>
#include <gtest/gtest.h>

namespace {

class ProxyServiceTest : public ::testing::Test {
protected:
    ProxyWorld w;
    ProxyService &proxy = *w.proxy;

    // Lets queued replies arrive until the service sleeps on the clock (or the task ends).
    void settle(const std::function<bool()> &until) { ASSERT_TRUE(waitUntil(until)); }
    // Waits until at least this many coroutines sleep on the fake clock, which means the service
    // is waiting out its delay. The test can then advance time by an exact amount.
    void settleSleep(int sleepers = 1) {
        settle([&] { return w.clock.sleepers() >= sleepers; });
    }
};

// Modes 2, 3 and 4 have their own names. A missing value, 0, 9 or text all fall back to the name
// of mode 1.
TEST(ProxyModeTest, NamesWithSmartAsFallback) {
    const QList<QPair<QVariant, QString>> cases{
        {QVariant(), "智能代理"},  {QVariant(1), "智能代理"},   {QVariant(2), "国外IP代理"},
        {QVariant(3), "全局代理"}, {QVariant(4), "手动代理"},   {QVariant(9), "智能代理"},
        {QVariant(0), "智能代理"}, {QVariant("x"), "智能代理"},
    };
    for (const auto &[mode, name] : cases)
        EXPECT_EQ(ProxyMode::parseName(mode), name) << mode.toString().toStdString();
}

TEST_F(ProxyServiceTest, NoSelectedNodeDoesNothing) {
    // In the first pass the fresh world has no selected node; the second selects node 0. Both end
    // without a value, with no call, no switching mark, no toast and the port left at its default
    // of 10793.
    for (qint64 id : {qint64(-1), qint64(0)}) {
        if (id == 0)
            w.selectNode(0);
        auto result = track(proxy.startProxy());
        settle([&] { return result->done; });
        EXPECT_FALSE(result->value.has_value());
    }
    EXPECT_TRUE(w.channel.calls.isEmpty());
    EXPECT_TRUE(w.scaffold->switching().isEmpty());
    EXPECT_EQ(w.global->localData()["socks5ProxyPort"], 10793);
    EXPECT_TRUE(w.toast.texts.isEmpty());
}

TEST_F(ProxyServiceTest, ConnectSendsTheNodeWaitsTheRandomDelayAndReports) {
    w.loadGlobalData();
    w.selectNode(42);
    w.channel.reply(true);
    // The delay is drawn from 500 to 1000. The script makes it 740, so the start ends at exactly
    // 740 ms and not at 739.
    w.random.script = {740};
    LogCapture logs;

    auto result = track(proxy.startProxy());
    settleSleep();
    ASSERT_EQ(w.channel.calls.size(), 1);
    EXPECT_EQ(w.channel.calls[0].method, "startVPN");
    const QVariantMap expected{{"server", "203.0.113.7"}, {"port", 443},    {"password", "s3cret-pw"},
                               {"sni", "node.example"},   {"proxyMode", 1}, {"socks5ProxyPort", 10793},
                               {"allowLanConnect", false}};
    EXPECT_EQ(w.channel.calls[0].arguments, expected);
    EXPECT_EQ(w.random.calls, (QList<QPair<int, int>>{{500, 1000}}));
    // The open state is stored as soon as the reply comes, before the delay. Only the final
    // switching mark waits for the delay.
    EXPECT_TRUE(proxy.vpnIsOpen()); // stored from the reply before the delay
    EXPECT_EQ(w.scaffold->switching(), QList<bool>{true});

    w.clock.advance(739);
    QCoreApplication::processEvents();
    EXPECT_FALSE(result->done);
    EXPECT_EQ(w.scaffold->switching(), QList<bool>{true});

    w.clock.advance(1);
    settle([&] { return result->done; });
    EXPECT_EQ(result->value, std::optional<bool>(true));
    EXPECT_EQ(w.scaffold->switching(), (QList<bool>{true, false}));
    EXPECT_EQ(w.switchEndsSeen(), 1);
    EXPECT_EQ(w.tray.menu[0].label, "Pomarel：已连接");

    // The password never reaches the log; the rest of the request does.
    EXPECT_FALSE(logs.joined().contains("s3cret-pw"));
    // The request is logged as JSON with the password replaced by asterisks. The delay drawn is
    // logged as well.
    EXPECT_TRUE(logs.joined().contains("调用startVPN, 参数: "));
    EXPECT_TRUE(logs.joined().contains("\"password\":\"******\""));
    EXPECT_TRUE(logs.joined().contains("调用switchProxy中，延迟检测: 740ms"));
}

// The start reads the mode, port and LAN flag from storage, not from defaults: 4, 20001 and true.
TEST_F(ProxyServiceTest, StartUsesStoredModePortAndLanSetting) {
    w.selectNode(7);
    w.global->setLocal("selectedProxyMode", 4);
    w.global->setLocal("socks5ProxyPort", 20001);
    w.settings->setNode("nodeAllowLanConnect", true);
    w.channel.reply(true);
    auto result = track(proxy.startProxy());
    settleSleep();
    ASSERT_EQ(w.channel.calls.size(), 1);
    EXPECT_EQ(w.channel.calls[0].arguments["proxyMode"], 4);
    EXPECT_EQ(w.channel.calls[0].arguments["socks5ProxyPort"], 20001);
    EXPECT_EQ(w.channel.calls[0].arguments["allowLanConnect"], true);
    w.clock.advance(1000);
    settle([&] { return result->done; });
}

TEST_F(ProxyServiceTest, FailedStartMovesThePortAndSavesLater) {
    // Each pair is the stored port and the port after a failed start. A missing port counts as
    // 10793, and the port moves up by 2. For example, 30000 becomes 30002, while 30001 goes back
    // to 10795.
    const QList<QPair<QVariant, int>> cases{
        {QVariant(), 10795}, {10793, 10795}, {30001, 10795}, {30000, 30002}};
    for (const auto &[stored, next] : cases) {
        SCOPED_TRACE(stored.toString().toStdString());
        w.selectNode(42);
        w.toast.texts.clear();
        w.preferences.values.remove("localData");
        if (stored.isValid())
            w.global->setLocal("socks5ProxyPort", stored);
        else
            w.session.update([](SessionData &d) { d.local.remove("socks5ProxyPort"); });
        w.channel.reply(false);
        w.random.script = {500};

        auto result = track(proxy.startProxy());
        settleSleep();
        w.clock.advance(500);
        settle([&] { return result->done; });
        EXPECT_EQ(result->value, std::optional<bool>(false));
        EXPECT_FALSE(proxy.vpnIsOpen());
        EXPECT_EQ(w.global->localData()["socks5ProxyPort"].toInt(), next);
        EXPECT_EQ(w.toast.texts,
                  QStringList{"连接失败，已递增socks5端口至" + QString::number(next) + "，请重试"});

        // Written to the store 110 ms later.
        EXPECT_FALSE(w.preferences.values.contains("localData"));
        // The moved port reaches the store 110 ms after the failure: still absent at 109 ms,
        // present at 110 ms.
        w.clock.advance(109);
        QCoreApplication::processEvents();
        EXPECT_FALSE(w.preferences.values.contains("localData"));
        w.clock.advance(1);
        settle([&] { return w.preferences.values.contains("localData"); });
        const auto saved = QJsonDocument::fromJson(w.preferences.values["localData"].toUtf8()).object();
        EXPECT_EQ(saved["socks5ProxyPort"].toInt(), next);
    }
}

namespace {

// Listening on every IPv4 address succeeds only if no one holds the port. The probe server closes
// when it goes out of scope.
bool portFree(int port) {
    QTcpServer probe;
    return probe.listen(QHostAddress::AnyIPv4, quint16(port));
}

/// A SOCKS port p at most the maximum with p - 1 … p + 7 free on every IPv4 address, or 0.
int freeRunOfPorts() {
    // Candidates step by 10 from 20001. p - 1 to p + 7 covers the HTTP, SOCKS and probe ports of
    // every set the cases can move to, up to p + 6.
    for (int p = 20001; p + 7 <= ProxyService::maxSocks5Port; p += 10) {
        bool free = true;
        for (int q = p - 1; q <= p + 7 && free; ++q)
            free = portFree(q);
        if (free)
            return p;
    }
    return 0;
}

} // namespace

// Other programs listen on some of the ports a start takes (SOCKS p, HTTP p - 1, probe p + 1):
// the start does not reach the host, and the port moves past every taken set at once, so the
// next press connects.
TEST_F(ProxyServiceTest, TakenLocalPortsAreSkippedInOneStep) {
    // Turns the real port check back on in place of the always-free check the world installs.
    proxy.setPortCheck(&ProxyService::localPortsFree);
    const int p = freeRunOfPorts();
    ASSERT_NE(p, 0);
    struct Case {
        const char *name;
        QList<int> taken; // offsets from p
        int next;         // offset of the port moved to
    };
    // A start at q needs HTTP q - 1, SOCKS q and probe q + 1, and the port moves by 2 until a
    // whole set is free. For example, with p taken and p + 3 taken, p + 2 loses its probe and p +
    // 4 its HTTP port, so the move is to p + 6.
    const Case cases[] = {
        {"the SOCKS port", {0}, 2},
        // Another instance of ours: the HTTP port of p + 2 is the probe port it holds.
        {"the whole set", {-1, 0, 1}, 4},
        {"the probe port only", {1}, 4},
        {"the HTTP port, and the HTTP port of the set after next", {-1, 3}, 6},
        {"two sets in a row", {0, 3}, 6},
    };
    w.selectNode(42);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<QTcpServer>> squatters;
        for (int offset : c.taken) {
            squatters.push_back(std::make_unique<QTcpServer>());
            // Loopback and every address alike hold a port.
            const QHostAddress address =
                offset % 2 ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::AnyIPv4);
            ASSERT_TRUE(squatters.back()->listen(address, quint16(p + offset)));
        }
        w.global->setLocal("socks5ProxyPort", p);
        w.channel.calls.clear();
        w.toast.texts.clear();
        w.random.script = {500};
        auto failed = track(proxy.startProxy());
        settleSleep();
        // A start refused locally still waits out its drawn delay before it ends false.
        w.clock.advance(500);
        settle([&] { return failed->done; });
        EXPECT_EQ(failed->value, std::optional<bool>(false));
        EXPECT_TRUE(w.channel.calls.isEmpty()) << "the host is not asked to start on a taken port";
        EXPECT_EQ(w.global->localData()["socks5ProxyPort"].toInt(), p + c.next);
        EXPECT_EQ(w.toast.texts,
                  QStringList{"连接失败，已递增socks5端口至" + QString::number(p + c.next) + "，请重试"});
        // The moved port is saved before the next start, and no sleeper may be left.
        w.clock.advance(ProxyService::portSaveDelayMs); // the port is saved
        settle([&] { return w.clock.sleepers() == 0; });

        // The next press goes to the host with the free set.
        w.channel.reply(true);
        w.random.script = {500};
        auto connected = track(proxy.startProxy());
        settleSleep();
        ASSERT_EQ(w.channel.calls.size(), 1);
        EXPECT_EQ(w.channel.calls[0].arguments["socks5ProxyPort"], p + c.next);
        w.clock.advance(500);
        settle([&] { return connected->done; });
        EXPECT_EQ(connected->value, std::optional<bool>(true));
        // Stops the connection so the next case starts disconnected. The false reply answers
        // stopVPN.
        w.channel.reply(false);
        auto stopped = track(proxy.stopProxy());
        settleSleep();
        w.clock.advance(ProxyService::disconnectDelayMs);
        settle([&] { return *stopped; });
    }
}

// The start and the stop both sleep (settleSleep(2)). Advancing 900 ms ends both: the start still
// reports true, keeps port 20001 and shows no toast.
TEST_F(ProxyServiceTest, StopDuringTheConnectDelayLeavesTheStartGood) {
    w.loadGlobalData();
    w.selectNode(42);
    w.global->setLocal("socks5ProxyPort", 20001);
    w.channel.reply(true);
    w.random.script = {900};
    auto start = track(proxy.startProxy());
    settleSleep();

    // The user disconnects before the start's delay has run out.
    w.channel.reply(false);
    auto stop = track(proxy.stopProxy());
    settleSleep(2);
    w.clock.advance(900);
    settle([&] { return start->done && *stop; });
    EXPECT_EQ(start->value, std::optional<bool>(true));
    EXPECT_EQ(w.global->localData()["socks5ProxyPort"].toInt(), 20001);
    EXPECT_TRUE(w.toast.texts.isEmpty());
}

// When already connected, the start answers synchronously with true, calls nothing and leaves the
// tray alone.
TEST_F(ProxyServiceTest, StartWhileConnectedAnswersAtOnce) {
    w.loadGlobalData();
    w.selectNode(42);
    proxy.setVpnIsOpen(true);
    const int trayUpdates = w.tray.menuUpdates;
    auto result = track(proxy.startProxy());
    EXPECT_TRUE(result->done);
    EXPECT_EQ(result->value, std::optional<bool>(true));
    EXPECT_TRUE(w.channel.calls.isEmpty());
    EXPECT_EQ(w.tray.menuUpdates, trayUpdates);
}

// The tray follows the session, so a stop that changes nothing leaves it as it is.
TEST_F(ProxyServiceTest, StopWhileDisconnectedDoesNothing) {
    w.loadGlobalData();
    w.selectNode(42);
    const int trayUpdates = w.tray.menuUpdates;
    auto done = track(proxy.stopProxy());
    settle([&] { return *done; });
    EXPECT_TRUE(w.channel.calls.isEmpty());
    EXPECT_EQ(w.tray.menuUpdates, trayUpdates);
    EXPECT_EQ(w.tray.menu[0].label, "Pomarel：已断开");
}

// Disconnecting sends stopVPN with no arguments, draws no random delay and waits a fixed 300 ms:
// not done at 299 ms, done at 300 ms.
TEST_F(ProxyServiceTest, DisconnectWaits300MsAndSendsNoReport) {
    w.loadGlobalData();
    w.selectNode(42);
    proxy.setVpnIsOpen(true);
    w.channel.reply(false);
    auto done = track(proxy.stopProxy());
    settleSleep();
    EXPECT_EQ(w.channel.methods(), QStringList{"stopVPN"});
    EXPECT_TRUE(w.channel.calls[0].arguments.isEmpty());
    EXPECT_TRUE(w.random.calls.isEmpty());
    w.clock.advance(299);
    QCoreApplication::processEvents();
    EXPECT_FALSE(*done);
    w.clock.advance(1);
    settle([&] { return *done; });
    EXPECT_FALSE(proxy.vpnIsOpen());
    EXPECT_EQ(w.scaffold->switching(), (QList<bool>{true, false}));
    EXPECT_EQ(w.tray.menu[0].label, "Pomarel：已断开");
    EXPECT_TRUE(w.toast.texts.isEmpty());
}

// Stopping never needs a node: the account checks stop a running proxy whose node was dropped.
TEST_F(ProxyServiceTest, DisconnectWorksWithoutASelectedNode) {
    w.loadGlobalData();
    // The node is either removed from the local data or set to id 0. The stop must work the same
    // way in both.
    for (const bool dropped : {true, false}) {
        SCOPED_TRACE(dropped ? "node removed" : "node id 0");
        w.channel.calls.clear();
        w.scaffold->actions.clear();
        if (dropped)
            w.session.update([](SessionData &d) { d.local.remove("selectedNode"); });
        else
            w.selectNode(0);
        proxy.setVpnIsOpen(true);
        w.channel.reply(false);
        auto done = track(proxy.stopProxy());
        settleSleep();
        w.clock.advance(ProxyService::disconnectDelayMs);
        settle([&] { return *done; });
        EXPECT_EQ(w.channel.methods(), QStringList{"stopVPN"});
        EXPECT_FALSE(proxy.vpnIsOpen());
        EXPECT_EQ(w.scaffold->switching(), (QList<bool>{true, false}));
        EXPECT_EQ(w.tray.menu[0].label, "Pomarel：已断开");
    }
}

TEST_F(ProxyServiceTest, ChannelFailuresLeaveTheStateAndEndTheSwitch) {
    // The three failures are an error reply, a "not implemented" reply and a value that is not a
    // bool.
    const QList<ChannelReply> failures{ChannelReply::ofError("START_FAILED", "core exited"),
                                       ChannelReply::notImplemented(), ChannelReply::ofValue(QVariant(1))};
    // Each failure is tried while disconnected and while connected. The open state stays as it
    // was, the switch still ends, the log notes the failure, and there is no port move and no
    // toast.
    for (const ChannelReply &failure : failures) {
        for (bool connected : {false, true}) {
            w.scaffold->actions.clear();
            w.channel.calls.clear();
            w.toast.texts.clear();
            w.selectNode(42);
            w.session.update([](SessionData &d) { d.local.remove("socks5ProxyPort"); });
            proxy.setVpnIsOpen(connected);
            w.channel.replies.push_back(failure);
            LogCapture logs;
            auto result = track(proxy._switchProxy());
            settle([&] { return result->done; });
            EXPECT_FALSE(result->value.has_value());
            EXPECT_EQ(proxy.vpnIsOpen(), connected);
            EXPECT_EQ(w.scaffold->switching(), (QList<bool>{true, false}));
            EXPECT_TRUE(logs.joined().contains("调用switchProxy异常"));
            EXPECT_FALSE(w.global->localData().contains("socks5ProxyPort"));
            EXPECT_TRUE(w.toast.texts.isEmpty());
        }
    }
    // The error code and message reach the log.
    w.selectNode(42);
    proxy.setVpnIsOpen(false);
    w.channel.replies.push_back(ChannelReply::ofError("START_FAILED", "core exited"));
    LogCapture logs;
    auto result = track(proxy.startProxy());
    settle([&] { return result->done; });
    EXPECT_TRUE(logs.joined().contains("START_FAILED"));
    EXPECT_TRUE(logs.joined().contains("core exited"));
    EXPECT_FALSE(w.global->localData().contains("socks5ProxyPort"));
}

// The check returns the host's bool, and an error or "not implemented" gives false. The stored
// open state is never changed.
TEST_F(ProxyServiceTest, CheckVpnIsOpenAnswersWithoutStoring) {
    w.loadGlobalData();
    const QList<QPair<ChannelReply, bool>> cases{
        {ChannelReply::ofValue(true), true},
        {ChannelReply::ofValue(false), false},
        {ChannelReply::ofError("E", "boom"), false},
        {ChannelReply::notImplemented(), false},
    };
    for (const auto &[reply, expected] : cases) {
        w.channel.replies.push_back(reply);
        auto result = track(proxy.checkVpnIsOpen());
        settle([&] { return result->done; });
        EXPECT_EQ(result->value, expected);
        EXPECT_FALSE(proxy.vpnIsOpen());
    }
    EXPECT_EQ(w.channel.methods(), QStringList(4, "checkVpnIsOpen"));
}

TEST_F(ProxyServiceTest, ChoosingTheSelectedModeDoesNothing) {
    w.global->setLocal("selectedProxyMode", 3);
    proxy.setVpnIsOpen(true);
    // Choosing the mode already selected returns true and does nothing else, even while connected.
    EXPECT_TRUE(proxy.handleSettingsSetProxyMode(3));
    w.clock.advance(1000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.preferences.values.contains("localData"));
    EXPECT_TRUE(w.channel.calls.isEmpty());
}

TEST_F(ProxyServiceTest, ChoosingAnotherModeWhileDisconnectedSavesWithoutConnecting) {
    w.selectNode(42);
    w.session.update([](SessionData &d) {
        d.local.remove("selectedProxyMode");
    }); // local data of a run that never stored one
    // With no stored mode, choosing 1 still counts as a change and returns false. It is stored
    // just like 4.
    EXPECT_FALSE(proxy.handleSettingsSetProxyMode(1));
    EXPECT_EQ(w.global->localData()["selectedProxyMode"], 1);
    EXPECT_FALSE(proxy.handleSettingsSetProxyMode(4));
    EXPECT_EQ(w.global->localData()["selectedProxyMode"], 4);
    // Both changes happen at the same simulated time, and one save runs 300 ms later with the last
    // value, 4.
    w.clock.advance(299);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.preferences.values.contains("localData"));
    w.clock.advance(1);
    settle([&] { return w.preferences.values.contains("localData"); });
    EXPECT_TRUE(w.preferences.values["localData"].contains("\"selectedProxyMode\":4"));
    EXPECT_TRUE(w.channel.calls.isEmpty());
}

TEST_F(ProxyServiceTest, ChoosingAnotherModeWhileConnectedRestarts) {
    w.loadGlobalData();
    w.selectNode(42);
    proxy.setVpnIsOpen(true);
    w.channel.reply(false); // stopped
    w.channel.reply(true);  // started again
    // One draw is used for the start's delay; the stop's delay is fixed.
    w.random.script = {600};
    EXPECT_FALSE(proxy.handleSettingsSetProxyMode(3));

    // The restart is a stop and then a start, and each adds a true and a false mark, so the wait
    // ends at four marks.
    ASSERT_TRUE(w.runClockUntil([&] { return w.scaffold->switching().size() == 4; }));
    EXPECT_EQ(w.channel.methods(), (QStringList{"stopVPN", "startVPN"}));
    EXPECT_EQ(w.channel.calls[1].arguments["proxyMode"], 3);
    EXPECT_TRUE(proxy.vpnIsOpen());
    // The stop and the start each end their switch; the restart's outer mark is the same value.
    EXPECT_EQ(w.scaffold->switching(), (QList<bool>{true, false, true, false}));
    EXPECT_TRUE(w.preferences.values["localData"].contains("\"selectedProxyMode\":3"));
}

// The core ends on its own while connected: the connection reads closed at once everywhere, the
// core is started again once, and a second end stays disconnected with its own message.
TEST_F(ProxyServiceTest, ACoreThatEndsOnItsOwnDisconnectsAndRestartsOnce) {
    w.loadGlobalData();
    w.selectNode(42);
    // Two draws are needed: one for the first start and one for the restart after the core exits.
    w.random.script = {600, 600};
    w.channel.reply(true);
    auto connected = track(proxy.startProxy());
    ASSERT_TRUE(w.runClockUntil([&] { return connected->done; }));
    ASSERT_TRUE(proxy.vpnIsOpen());

    w.channel.reply(true); // the restart
    // The first exit closes the connection at once, updates the tray, shows the restart toast and
    // starts again with a second startVPN.
    w.channel.sendEvent(ProxyService::coreExitedEvent, {{"process", "tarvixlf"}});
    EXPECT_FALSE(proxy.vpnIsOpen());
    EXPECT_EQ(w.tray.menu[0].label, "Pomarel：已断开");
    EXPECT_EQ(w.toast.texts, QStringList{ProxyService::coreRestartText});
    ASSERT_TRUE(w.runClockUntil([&] { return proxy.vpnIsOpen() && !w.global->isSwitching(); }));
    EXPECT_EQ(w.channel.methods(), (QStringList{"startVPN", "startVPN"}));

    // A second exit only disconnects and shows its own text. No further start follows, even after
    // 2000 ms.
    w.channel.sendEvent(ProxyService::coreExitedEvent, {{"process", "tarvixhttp"}});
    EXPECT_FALSE(proxy.vpnIsOpen());
    EXPECT_EQ(w.toast.texts.last(), ProxyService::coreExitedText);
    w.clock.advance(2000);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.channel.methods().size(), 2);

    // Not connected: an exit changes nothing and says nothing.
    const int toasts = static_cast<int>(w.toast.texts.size());
    // An exit with no arguments while disconnected shows no toast.
    w.channel.sendEvent(ProxyService::coreExitedEvent);
    EXPECT_EQ(w.toast.texts.size(), toasts);
}

// A system proxy no desktop setting could take: said once a run with the addresses to set by
// hand; the connection stands; malformed ports say nothing.
TEST_F(ProxyServiceTest, ASystemProxyThatCouldNotBeSetIsToldOnceWithTheAddresses) {
    w.loadGlobalData();
    w.selectNode(42);
    w.random.script = {600};
    w.channel.reply(true);
    auto connected = track(proxy.startProxy());
    ASSERT_TRUE(w.runClockUntil([&] { return connected->done; }));
    // A port that is not a number means no toast for this event.
    w.channel.sendEvent(ProxyService::systemProxyNotSetEvent, {{"httpPort", "x"}, {"socksPort", 10793}});
    EXPECT_TRUE(w.toast.texts.isEmpty());
    for (int i = 0; i < 2; ++i)
        w.channel.sendEvent(ProxyService::systemProxyNotSetEvent,
                            {{"httpPort", 10792}, {"socksPort", 10793}, {"reason", "没有桌面会话。"}});
    ASSERT_EQ(w.toast.texts.size(), 1) << "told once for one reason";
    EXPECT_TRUE(w.toast.texts.first().startsWith(
        "已连接，但无法自动设置系统代理。请在系统设置中手动填写：HTTP 127.0.0.1:10792，SOCKS5 127.0.0.1:10793"));
    EXPECT_TRUE(w.toast.texts.first().endsWith("\n原因：没有桌面会话。"));
    EXPECT_TRUE(proxy.vpnIsOpen());
    // Another reason later in the run (the folder became read-only) is news; a very long one is cut.
    w.channel.sendEvent(ProxyService::systemProxyNotSetEvent,
                        {{"httpPort", 10792}, {"socksPort", 10793}, {"reason", QString(5000, QChar(u'长'))}});
    ASSERT_EQ(w.toast.texts.size(), 2);
    EXPECT_LT(w.toast.texts.last().size(), 250);
    EXPECT_TRUE(w.toast.texts.last().endsWith("…"));
}

// A start the host refuses for a reason the user can act on is said in the host's words, and the
// port stays where it is.
TEST_F(ProxyServiceTest, RefusedStartsSayWhyAndKeepThePort) {
    w.loadGlobalData();
    w.selectNode(42);
    // For each of these codes the toast is the host's message word for word, the result has no
    // value and the port stays at 10793.
    for (const char *code : {"dataDirNotWritable", "anotherInstanceRuns", "nodeUnreachable"}) {
        w.toast.texts.clear();
        w.channel.replies.push_back(ChannelReply::ofError(code, QStringLiteral("无法写入数据目录：/x")));
        auto result = track(proxy.startProxy());
        settle([&] { return result->done; });
        EXPECT_FALSE(result->value.has_value()) << code;
        EXPECT_EQ(w.toast.texts, QStringList{"无法写入数据目录：/x"}) << code;
        EXPECT_EQ(w.global->localData()["socks5ProxyPort"], 10793) << code;
    }
}

TEST(ProxyServiceStatic, MaskedArguments) {
    // A node without "ssl_sni" still gets an "sni" key, set to the empty string.
    const QVariantMap args = ProxyService::startArguments(
        {{"server_ip", "1.2.3.4"}, {"server_port", 8443}, {"password", "p\"w"}}, 1, 10793, false);
    EXPECT_EQ(args["sni"], ""); // a node without an SNI still sends every key
    // Even a password that contains a quote is missing from the masked JSON, while the server and
    // port keys stay readable.
    const QString json = ProxyService::maskedArgumentsJson(args);
    EXPECT_FALSE(json.contains("p\\\"w"));
    EXPECT_TRUE(json.contains("\"server\":\"1.2.3.4\""));
    EXPECT_TRUE(json.contains("\"port\":8443"));
}

} // namespace
