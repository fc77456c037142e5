/*
 * Drives the node settings page and the subscribe page inside a NodeWorld, and checks the static
 * helpers those pages use to lay out rows, clean the forced address and build the client table.
 * Each page test dispatches actions through the page. It then reads the page state and the world's
 * fakes: settings, the preferences store, clipboard, toasts, dialogs, URL opener and the scripted
 * channel. The fake clock is moved by hand, so the delayed saves and the delayed restarts of the
 * connection happen only when a test advances time or runs the world.
 */
#include "NodeWorld.h"
#include "common/Settings.h"
#include "common/Tools.h"
#include "support/LogCapture.h"
#include "widgets/node/settings/ForcedApiUrlField.h"
#include "widgets/node/settings/NodeSettingsPage.h"
#include "widgets/node/settings/SettingsAction.h"
#include "widgets/node/settings/SettingsEffect.h"
#include "widgets/node/settings/subscribe/SubscribeAction.h"
#include "widgets/node/settings/subscribe/SubscribePage.h"

#include <gtest/gtest.h>

namespace {

// Owns a page for a test's scope: the constructor starts it and the destructor disposes of it. The
// user-declared destructor means there is no implicit move, and the unique_ptr deletes the copy,
// so it can only be returned as a prvalue. It works in settingsPage and `auto p = settingsPage(w)`
// through C++17 guaranteed elision, and dispose runs exactly once.
template <class P> struct Started {
    explicit Started(NodeWorld &w)
        : page(std::make_unique<P>(w.env, RouteParams{})) {
        page->start();
    }
    // Disposal happens at scope end, which is why the start-at-login test closes a block before
    // opening the page again.
    ~Started() { page->dispose(); }
    const auto &state() const { return page->state(); }
    std::unique_ptr<P> page;
};

Started<NodeSettingsPage> settingsPage(NodeWorld &w) {
    return Started<NodeSettingsPage>(w);
}

// The preferences store gets the "localData" key only when the delayed save of the local data has
// run, so this is how the tests see that the save fired.
bool localDataSaved(NodeWorld &w) {
    return w.world.preferences.values.contains("localData");
}

} // namespace

// Values stored before the page starts show up in its first state: port 10795 and mode 3. The port
// also appears in the text of the third mode row.
TEST(NodeSettings, InitialStateAndRows) {
    NodeWorld w;
    w.global.setLocal("socks5ProxyPort", 10795);
    w.global.setLocal("selectedProxyMode", 3);
    w.world.settings->setSystem("developerOptions", true);
    auto p = settingsPage(w);
    EXPECT_EQ(p.state().socks5ProxyPort, 10795);
    EXPECT_EQ(p.state().proxyModeCurrent, 3);
    EXPECT_FALSE(p.state().allowLanConnect);
    EXPECT_TRUE(p.state().autoConnectOnOpen);
    EXPECT_EQ(p.state().titleLongPressCount, 0);
    ASSERT_EQ(p.state().proxyModeData.size(), 3);
    EXPECT_EQ(p.state().proxyModeData[0].nameTag, "推荐");
    EXPECT_EQ(p.state().proxyModeData[2].description, "流量直连，仅开启代理服务，socks5端口 10795");

    using SettingsLook::Os;
    // With the second argument 1 the iOS table has two modes, while the page above shows three.
    EXPECT_EQ(SettingsLook::proxyModeData(Os::ios, 1).size(), 2);
    struct Case {
        Os os;
        bool rss, product, lan, telegram, copy, subscribe;
    };
    // Columns are the OS, the two flags given to otherRows, then the expected LAN, Telegram,
    // copy-command and copy-subscribe rows. The LAN column is checked against both the LAN row and
    // the auto-connect row, so those two always appear together. For example, macOS with the first
    // flag off gets no subscribe row, and Windows gets no copy-command row.
    for (const Case &c : {Case{Os::desktopLinux, true, false, true, false, true, true},
                          Case{Os::macos, false, false, true, true, true, false},
                          Case{Os::windows, true, false, true, true, false, true},
                          Case{Os::ios, true, false, false, false, false, false},
                          Case{Os::ios, true, true, false, false, false, true}}) {
        const SettingsLook::OtherRows r = SettingsLook::otherRows(c.os, c.rss, c.product);
        EXPECT_EQ(r.allowLanConnect, c.lan);
        EXPECT_EQ(r.autoConnectOnOpen, c.lan);
        EXPECT_EQ(r.setProxyToTelegram, c.telegram);
        EXPECT_EQ(r.copyHttpProxies, c.copy);
        EXPECT_EQ(r.copySubscribeLink, c.subscribe);
    }
    // With both flags off, iOS has none of the other rows, so any() is false.
    EXPECT_FALSE(SettingsLook::otherRows(Os::ios, false, false).any());
}

// Without the request pipeline: a restart's connection report would outlive the world.
TEST(NodeSettings, ModeChoice) {
    NodeWorld w;
    w.env.api = nullptr;
    // A selected node with an address and port is needed for the connected case below to restart.
    w.global.setLocal("selectedNode",
                      QVariantMap{{"node_id", 5}, {"server_ip", "127.0.0.1"}, {"server_port", 9}});
    auto p = settingsPage(w);

    // The mode already chosen: nothing stored, saved or redrawn.
    p.page->dispatch(SettingsActionCreator::setProxyMode(1));
    // One second is well past the 300 ms save delay, so a missing save here means none was
    // scheduled.
    w.world.clock.advance(1000);
    EXPECT_FALSE(localDataSaved(w));
    EXPECT_EQ(p.state().proxyModeCurrent, 1);

    // Another mode while disconnected: stored and saved, no connection.
    p.page->dispatch(SettingsActionCreator::setProxyMode(3));
    EXPECT_EQ(p.state().proxyModeCurrent, 3);
    // 300 ms after the change the delayed save of the local data has run.
    w.world.clock.advance(300);
    EXPECT_TRUE(localDataSaved(w));
    EXPECT_TRUE(w.channel.calls.isEmpty());

    // Another mode while connected: one restart (stop, then start).
    w.proxy.setVpnIsOpen(true);
    // Replies are used in order: false answers the stop, true answers the start.
    w.channel.reply(false);
    w.channel.reply(true);
    p.page->dispatch(SettingsActionCreator::setProxyMode(4));
    // The wait ends only when both calls were made, the connection is open again and nothing
    // sleeps on the clock, so the restart's delays have all run out.
    ASSERT_TRUE(w.runUntil(
        [&] { return w.channel.calls.size() == 2 && w.proxy.vpnIsOpen() && !w.world.clock.sleepers(); }));
    EXPECT_EQ(w.channel.methods(), (QStringList{"stopVPN", "startVPN"}));
    EXPECT_EQ(w.channel.calls[1].arguments.value("proxyMode").toInt(), 4);
}

TEST(NodeSettings, LanAccessRestartsOnlyWhenConnected) {
    NodeWorld w;
    w.env.api = nullptr;
    w.global.setLocal("selectedNode",
                      QVariantMap{{"node_id", 5}, {"server_ip", "127.0.0.1"}, {"server_port", 9}});
    auto p = settingsPage(w);
    // The LAN setting is written to the node settings at once, whether or not a connection exists.
    p.page->dispatch(SettingsActionCreator::setAllowLanConnect(true));
    EXPECT_TRUE(p.state().allowLanConnect);
    EXPECT_EQ(w.world.settings->getNode("nodeAllowLanConnect"), QVariant(true));
    // The condition never holds, so this only lets queued work and the clock run for a while; a
    // restart started by mistake would show up in the calls.
    w.runUntil([] { return false; }, 100, 2000);
    EXPECT_TRUE(w.channel.calls.isEmpty());

    w.proxy.setVpnIsOpen(true);
    w.channel.reply(false);
    w.channel.reply(true);
    p.page->dispatch(SettingsActionCreator::setAllowLanConnect(false));
    ASSERT_TRUE(w.runUntil([&] { return w.channel.calls.size() == 2 && !w.world.clock.sleepers(); }));
    EXPECT_EQ(w.channel.methods(), (QStringList{"stopVPN", "startVPN"}));
    EXPECT_EQ(w.channel.calls[1].arguments.value("allowLanConnect"), QVariant(false));

    // Auto-connect is only stored. No restart is scripted or expected for it.
    p.page->dispatch(SettingsActionCreator::setAutoConnectOnOpen(false));
    EXPECT_FALSE(p.state().autoConnectOnOpen);
    EXPECT_EQ(w.world.settings->getNode("nodeAutoConnectOnOpen"), QVariant(false));
}

// The row shows the desktop's own entry: what could be written, and an entry the user removed
// elsewhere reads as off the next time the page opens.
TEST(NodeSettings, StartAtLoginFollowsTheDesktopsEntry) {
    NodeWorld w;
    {
        auto p = settingsPage(w);
        // The world provides a start-at-login entry by default, so the row is offered and starts
        // off.
        EXPECT_TRUE(p.state().openOnStartAvailable);
        EXPECT_FALSE(p.state().openOnStart);
        p.page->dispatch(SettingsActionCreator::setOpenOnStart(true));
        EXPECT_TRUE(p.state().openOnStart);
        EXPECT_TRUE(w.world.autostart.enabled);
        EXPECT_EQ(w.world.settings->getSystem("systemOpenOnStart"), QVariant(true));

        // The desktop entry can no longer be written: turning it off fails, the row stays on, a
        // toast says so, and the stored system setting keeps true.
        w.world.autostart.failWrite = true;
        p.page->dispatch(SettingsActionCreator::setOpenOnStart(false));
        EXPECT_TRUE(p.state().openOnStart) << "the entry is still there";
        EXPECT_EQ(w.world.toast.texts.last(), "无法取消开机自动启动");
        EXPECT_EQ(w.world.settings->getSystem("systemOpenOnStart"), QVariant(true));
    }
    w.world.autostart.failWrite = false;
    // The stored setting still says true, but the reopened page reads the desktop entry itself and
    // shows off.
    w.world.autostart.enabled = false; // removed by the user in the desktop's settings
    auto reopened = settingsPage(w);
    EXPECT_FALSE(reopened.state().openOnStart);

    // A desktop without start at login: no row, and asking does nothing.
    w.env.platform.autostart = nullptr;
    auto without = settingsPage(w);
    EXPECT_FALSE(without.state().openOnStartAvailable);
    without.page->dispatch(SettingsActionCreator::setOpenOnStart(true));
    EXPECT_FALSE(without.state().openOnStart);
}

TEST(NodeSettings, CommandsAndTelegram) {
    NodeWorld w;
    // The copied command uses HTTP port 10794, one below the SOCKS port 10795, while the Telegram
    // link uses the SOCKS port itself.
    w.global.setLocal("socks5ProxyPort", 10795);
    auto p = settingsPage(w);
    p.page->dispatch(SettingsActionCreator::tapCopyHttpProxies());
    EXPECT_EQ(w.world.clipboard.text,
              "export http_proxy=http://127.0.0.1:10794;export https_proxy=http://127.0.0.1:10794;");
    EXPECT_EQ(w.world.toast.texts.last(), "终端HTTP代理命令已复制");

    p.page->dispatch(SettingsActionCreator::tapSetProxyToTelegram());
    EXPECT_EQ(w.world.urlOpener.opened.last(), "tg://socks?server=127.0.0.1&port=10795");
    // When the link cannot be opened, the toast gives the SOCKS address to add by hand and stays
    // for 4000 ms.
    w.world.urlOpener.failOpen = true;
    p.page->dispatch(SettingsActionCreator::tapSetProxyToTelegram());
    EXPECT_EQ(w.world.toast.texts.last(), "无法打开Telegram，请手动添加socks5代理 127.0.0.1:10795");
    EXPECT_EQ(w.world.toast.durations.last(), 4000);
}

TEST(NodeSettings, DeveloperModeByTitleTaps) {
    NodeWorld w;
    auto p = settingsPage(w);
    // After six long presses exactly one toast exists, the hint that two more presses are needed.
    // The developer option is not set yet.
    for (int i = 0; i < 6; ++i)
        p.page->dispatch(SettingsActionCreator::onLongPressTitle());
    EXPECT_EQ(w.world.toast.texts, QStringList{"再按2次开启开发者模式"});
    EXPECT_NE(w.world.settings->getSystem("developerOptions"), QVariant(true));
    // The seventh press turns developer options on and resets the press count to 0. The next press
    // turns them off again.
    p.page->dispatch(SettingsActionCreator::onLongPressTitle());
    EXPECT_EQ(w.world.settings->getSystem("developerOptions"), QVariant(true));
    EXPECT_EQ(w.world.toast.texts.last(), "已开启开发者模式");
    EXPECT_EQ(p.state().titleLongPressCount, 0);
    p.page->dispatch(SettingsActionCreator::onLongPressTitle());
    EXPECT_EQ(w.world.settings->getSystem("developerOptions"), QVariant(false));
    EXPECT_EQ(w.world.toast.texts.last(), "已关闭开发者模式");
}

TEST(NodeSettings, ForcedAddressField) {
    // Surrounding spaces and spaces inside the address are both removed.
    EXPECT_EQ(ForcedApiUrlField::normalize("  http://a. b.c:80 "), "http://a.b.c:80");
    EXPECT_FALSE(ForcedApiUrlField::showsError("http://abc")); // too short to judge while typing
    EXPECT_TRUE(ForcedApiUrlField::showsError("not an address at all"));
    // A three-letter text is refused, but an empty text and a single letter are let through.
    EXPECT_TRUE(ForcedApiUrlField::refusesSubmit("abc"));
    EXPECT_FALSE(ForcedApiUrlField::refusesSubmit(""));
    EXPECT_FALSE(ForcedApiUrlField::refusesSubmit("a"));
    ForcedApiUrlField field;
    // The field keeps at most 100 characters; 150 typed become 100.
    field.setText(QString(150, 'h'));
    EXPECT_EQ(field.text().size(), 100);
}

TEST(NodeSettings, ForcedAddressSubmitAndConnectionTest) {
    NodeWorld w;
    // The empty root address leaves the forced address as the only way the connection test can
    // reach the server.
    w.global.setLocal("apiRootUrl", QString()); // only the forced address leads to the service
    auto p = settingsPage(w);
    // Opens the address dialog, types into the page's field and presses the dialog's "yes" button.
    const auto submit = [&](const QString &typed) {
        p.page->dispatch(SettingsActionCreator::onPressEditForcedApiUrl());
        p.page->forcedApiUrlField()->setText(typed);
        w.world.dialogs.press("yes");
    };

    // Three letters: refused, the dialog comes back over the text as typed.
    submit("abc");
    EXPECT_EQ(w.world.toast.texts.last(), "接口地址不合规范，请重新检查输入");
    EXPECT_EQ(w.world.dialogs.openCount(), 1);
    EXPECT_EQ(w.world.dialogs.shown.last().title, "输入接口地址");
    EXPECT_EQ(w.world.settings->getSystem("forcedApiUrl").toString(), "");
    w.world.dialogs.press("");

    // Spaces around and inside are dropped; the service answers with its time.
    const QString base = w.server->baseUrl();
    // The server address is split at character 10 and padded with spaces. Normalizing puts it back
    // together exactly, and it is stored and shown in the page state.
    submit(" " + base.left(10) + " " + base.mid(10) + " ");
    EXPECT_EQ(w.world.settings->getSystem("forcedApiUrl").toString(), base);
    EXPECT_EQ(p.state().forcedApiUrl, base);
    EXPECT_TRUE(w.world.loading.showing);
    EXPECT_EQ(w.world.loading.lastText, "请求数据中..");
    // The loading indicator stays up until the connection test answers, and the success toast
    // carries the server's time.
    ASSERT_TRUE(w.runUntil([&] { return !w.world.loading.showing; }));
    EXPECT_TRUE(w.world.toast.texts.last().startsWith("连接成功，服务器时间: "))
        << w.world.toast.texts.last().toStdString();

    // Empty clears the address and still tests the connection.
    w.server->stop();
    submit("");
    EXPECT_EQ(w.world.settings->getSystem("forcedApiUrl").toString(), "");
    ASSERT_TRUE(w.runUntil([&] { return !w.world.loading.showing; }, 50, 60000));
    EXPECT_EQ(w.world.toast.texts.last(), "连接失败或超时，请重试");
}

// Gives each entry a "clientType/key" key so it can be looked up: 5 groups holding 14 entries in
// all.
TEST(Subscribe, ClientTable) {
    const QVariantMap links{{"docs", QVariantMap{{"ios_shadowrocket", "https://docs.example/sr"}}}};
    const QString s = "https://sub.example/s/abc?t=1";
    const QVariantList list = SubscribeList::build(s, "INV1", links);
    ASSERT_EQ(list.size(), 5);
    QMap<QString, QVariantMap> byKey;
    QStringList names;
    for (const QVariant &g : list) {
        names << g.toMap().value("name").toString();
        for (const QVariant &e : g.toMap().value("softwareList").toList())
            byKey.insert(g.toMap().value("clientType").toString() + "/" + e.toMap().value("key").toString(),
                         e.toMap());
    }
    EXPECT_EQ(names, (QStringList{"iOS", "安卓", "Windows", "macOS", "Linux"}));
    EXPECT_EQ(byKey.size(), 14);
    const QString b64 = QString::fromLatin1(s.toUtf8().toBase64());
    EXPECT_EQ(byKey["ios/shadowrocket"].value("install"),
              "shadowrocket://add/sub://" + b64 + "?remarks=Pomarel-INV1");
    EXPECT_EQ(byKey["ios/shadowrocket"].value("docUrl"), "https://docs.example/sr");
    EXPECT_EQ(byKey["ios/quanx"].value("url"), s + "/qx");
    EXPECT_EQ(byKey["ios/quanx"].value("install"), "");
    // The stash install URL percent-encodes the link with its "/ch" suffix added before encoding.
    // The quanx entry has only a "/qx" URL and no install link.
    EXPECT_EQ(byKey["ios/stash"].value("install"),
              "clash://install-config?url=https%3A%2F%2Fsub.example%2Fs%2Fabc%3Ft%3D1%2Fch");
    EXPECT_EQ(byKey["android/anxray"].value("install"), byKey["android/sagernet"].value("install"));
    EXPECT_EQ(
        byKey["android/v2rayng"].value("install"),
        "v2rayng://install-config?url=https%3A%2F%2Fsub.example%2Fs%2Fabc%3Ft%3D1%2Fvrn&name=Pomarel-INV1");
    EXPECT_EQ(byKey["windows/clash"].value("docUrl"), "");
    // encq writes a space as "+", enc writes it as "%20"; both encode "&".
    EXPECT_EQ(SubscribeList::encq("a b&c"), "a+b%26c");
    EXPECT_EQ(SubscribeList::enc("a b&c"), "a%20b%26c");

    // No link and no invite code: suffixes alone, an empty Base64 part, the bare remark.
    const QVariantList empty = SubscribeList::build(QString(), QString(), {});
    const QVariantList ios = empty[0].toMap().value("softwareList").toList();
    EXPECT_EQ(ios[0].toMap().value("install"), "shadowrocket://add/sub://?remarks=Pomarel-");
    EXPECT_EQ(ios[2].toMap().value("url"), "/ch");
}

TEST(Subscribe, CopyImportAndTutorial) {
    NodeWorld w;
    // Refresh loads the user data that holds the subscribe link the page builds from.
    ASSERT_TRUE(w.refresh());
    Started<SubscribePage> p(w);
    const QVariantMap stash = p.state().subscribeList[0].toMap().value("softwareList").toList()[2].toMap();
    ASSERT_EQ(stash.value("key"), "stash");
    const QString link = w.global.userString("subscribe_link");
    ASSERT_FALSE(link.isEmpty());
    EXPECT_EQ(stash.value("url"), link + "/ch");

    // The link is a key to the account's nodes: the clipboard gets it whole, the screen and the
    // log only its address and a few characters.
    const QString key = link.section("/sub/", 1);
    ASSERT_GE(key.size(), 16);
    LogCapture logs;
    p.page->dispatch(SubscribeActionCreator::tapCopyLink(stash));
    EXPECT_EQ(w.world.clipboard.text, link + "/ch");
    EXPECT_EQ(w.world.toast.texts.last(), "已复制: " + Tools::maskLink(link + "/ch"));
    EXPECT_TRUE(w.world.toast.texts.last().startsWith("已复制: " + w.server->baseUrl() + "/"));

    // The system cannot say beforehand: a hint, then the import opens anyway.
    w.world.urlOpener.openable = {"https"};
    p.page->dispatch(SubscribeActionCreator::tapOneKeyImport(stash));
    ASSERT_TRUE(waitUntil([&] { return !w.world.urlOpener.opened.isEmpty(); }));
    EXPECT_EQ(w.world.toast.texts.last(), "打开中(如长时间无变化，请手动添加)..");
    EXPECT_EQ(w.world.urlOpener.opened.last(), stash.value("install").toString());
    EXPECT_TRUE(logs.has("_onTapCopyLinkAction") && logs.has("_onTapOneKeyImportAction"));
    // No toast and no captured log line may hold the key or even its first 8 characters.
    for (const QString &text : w.world.toast.texts + logs.lines)
        EXPECT_FALSE(text.contains(key) || text.contains(key.left(8))) << text.toStdString();

    // If the import link fails to open, the toast names the client.
    w.world.urlOpener.failOpen = true;
    p.page->dispatch(SubscribeActionCreator::tapOneKeyImport(stash));
    ASSERT_TRUE(waitUntil([&] { return w.world.toast.texts.last() == "无法打开 Stash，请手动添加"; }));

    // Tutorials open only web pages.
    w.world.urlOpener.failOpen = false;
    QVariantMap doc = stash;
    // A file URL is refused with a toast and is not opened; an https address is opened as given.
    doc.insert("docUrl", "file:///etc/passwd");
    p.page->dispatch(SubscribeActionCreator::tapTutorial(doc));
    EXPECT_EQ(w.world.toast.texts.last(), "无法打开链接: file:///etc/passwd");
    doc.insert("docUrl", "https://docs.example/x");
    p.page->dispatch(SubscribeActionCreator::tapTutorial(doc));
    EXPECT_EQ(w.world.urlOpener.opened.last(), "https://docs.example/x");
}
