/*
 * Tests the node home screen at three levels: the pure build of a NodeState from session groups,
 * the reducer and look helpers on their own, and a started NodeHomePage inside a NodeWorld. Raw
 * node and group maps come from the helpers below and go either into a NodeBuildInput or into
 * Global's session. Page tests dispatch actions, then drive the manual clock and the event loop
 * through runUntil, settle and waitUntil. They then read the page state, Global's local data, the
 * scaffold's recorded actions and the fake dialogs, toasts and preferences.
 */
#include "NodeWorld.h"
#include "common/NodeConnectStatus.h"
#include "common/Tools.h"
#include "widgets/home/scaffold/ScaffoldAction.h"
#include "widgets/node/home/NodeAction.h"
#include "widgets/node/home/NodeHomePage.h"
#include "widgets/node/home/NodeReducer.h"
#include "widgets/node/home/NodeStateBuilder.h"
#include "widgets/node/home/checkin/DailyCheckInAction.h"
#include "widgets/node/home/group/GroupAction.h"
#include "widgets/node/home/group/item/ItemAction.h"
#include "widgets/node/home/group/item/ItemDisplay.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Every record points at 127.0.0.1. The default port 9 is the one the build tests' lastPing
// answers 42 for, so a row's cached delay depends only on the port passed here.
QVariantMap node(qint64 id, const QString &name, const QString &status = "NORMAL", int port = 9) {
    return {{"node_id", id},       {"name", name},        {"server_ip", "127.0.0.1"}, {"server_port", port},
            {"password", "pw"},    {"ssl_sni", "sni"},    {"connect_status", status}, {"flow_calc_rate", 0},
            {"load_speed", "10%"}, {"load_state", "HIGH"}};
}

// Group ids and names follow list order from 1: three inner lists give ids 1, 2 and 3, named 组1 to
// 组3. An empty inner list still yields a group whose node_list is empty.
QVariantList groups(const QList<QVariantList> &nodeLists) {
    QVariantList list;
    int id = 1;
    for (const QVariantList &nodes : nodeLists) {
        list.push_back(QVariantMap{{"group_id", id},
                                   {"name", QString("组%1").arg(id)},
                                   {"description", "说明"},
                                   {"node_list", nodes}});
        ++id;
    }
    return list;
}

/// A node page started on the world, as the scaffold's tab builds it.
struct HomePage {
    // The page starts here and is disposed in the destructor, so a HomePage's scope bounds the
    // page's life. It is declared after its NodeWorld so it goes first, while the env it uses
    // still exists.
    explicit HomePage(NodeWorld &w)
        : page(std::make_unique<NodeHomePage>(w.env, RouteParams{})) {
        page->start();
    }
    ~HomePage() { page->dispose(); }
    const NodeState &state() const { return page->state(); }
    std::unique_ptr<NodeHomePage> page;
};

qint64 selectedId(NodeWorld &w) {
    return Tools::getIntValue(w.global.localData(), {"selectedNode", "node_id"});
}

} // namespace

// Group 2 is replaced by one holding node d on port 443, group 3 holds c plus a string, and a bare
// number is appended. Three groups come out, so the non-map group is dropped.
TEST(NodeBuild, GroupsItemsSequenceAndCachedDelay) {
    NodeBuildInput in;
    in.session.nodeGroups = groups({{node(1, "a"), node(2, "b")}, {}, {node(3, "c"), QVariant("bad entry")}});
    in.session.nodeGroups.push_back(QVariant(7)); // a group that is no map is skipped
    in.lastPing = [](const QString &, int port) -> std::optional<int> {
        return port == 9 ? std::optional<int>(42) : std::nullopt;
    };
    // Port 443 makes lastPing answer nullopt, so this row's delay stays null.
    QVariantMap other = node(4, "d", "NORMAL", 443);
    // This group has no description key; the build does not need one to keep the group.
    in.session.nodeGroups[1] =
        QVariantMap{{"group_id", 2}, {"name", "空"}, {"node_list", QVariantList{other}}};
    const NodeBuild b = buildNodeState(in);
    ASSERT_EQ(b.state.groups.size(), 3);
    EXPECT_TRUE(b.state.groups[0].isFirst);
    EXPECT_FALSE(b.state.groups[0].isLast);
    EXPECT_TRUE(b.state.groups[2].isLast);
    EXPECT_EQ(b.state.groups[0].group.value("name"), "组1");
    EXPECT_FALSE(b.state.groups[0].group.contains("node_list"));
    QList<int> sequences;
    for (const GroupState &g : b.state.groups)
        for (const ItemState &i : g.items)
            sequences << i.sequence;
    // Sequences run across groups, not per group: a=0 and b=1 in group 1, d=2 in group 2, c=3 in
    // group 3. The string entry takes no number.
    EXPECT_EQ(sequences, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(b.state.groups[0].items[0].delay.toInt(), 42);
    EXPECT_FALSE(b.state.groups[1].items[0].delay.isValid()); // never measured: null
    // The published record is shared, not copied, and keeps no figure of ours.
    EXPECT_FALSE(b.state.groups[0].items[0].item.contains("delay"));
    EXPECT_EQ(b.state.groups[2].items[0].groupId, 3);
    // local holds no selectedNode here, so the build reports no selection at all.
    EXPECT_EQ(b.selection, NodeBuild::Selection::none);
}

// A build handed the previously shown state must come out equal to one built from scratch. Row
// flags and delays the page changed since are therefore not carried over.
TEST(NodeBuild, ARebuildOnTheSameRecordsEqualsAFreshBuild) {
    NodeBuildInput in;
    in.session.nodeGroups =
        groups({{node(1, "a"), node(2, "b", "NORMAL", 443)}, {}, {node(3, "c"), QVariant("bad entry")}});
    in.session.local.insert("selectedNode", QVariantMap{{"node_id", 3}});
    int ping = 42;
    in.lastPing = [&](const QString &, int port) -> std::optional<int> {
        return port == 9 ? std::optional<int>(ping) : std::nullopt;
    };
    const NodeBuild first = buildNodeState(in);

    // What the page learnt since: other latency, a favourite request running, and the cache moved on.
    NodeState shown = first.state;
    // These edits stand for what the page learnt after the first build. ping moves to 55, so a
    // correct rebuild reads latency from lastPing again rather than keeping 7 or the collecting
    // flag.
    shown.groups[0].items[0].isCollecting = true;
    shown.groups[0].items[1].delay = 7;
    ping = 55;
    // Clearing previous makes the expected build read every record afresh.
    const auto fresh = [&](NodeBuildInput input) {
        input.previous = nullptr;
        return buildNodeState(input);
    };
    struct Case {
        const char *what;
        std::function<void(NodeBuildInput &, NodeState &)> change;
    } const cases[] = {
        {"the same groups", [](NodeBuildInput &, NodeState &) {}},
        {"another selection",
         [](NodeBuildInput &i, NodeState &) { i.session.local.insert("selectedNode", QVariantMap{{"node_id", 9}}); }},
        {"an equal copy of the groups",
         [](NodeBuildInput &i, NodeState &) {
             i.session.nodeGroups = groups({{node(1, "a"), node(2, "b", "NORMAL", 443)}, {}, {node(3, "c")}});
         }},
        // A row whose record the page replaced (a pressed node takes the session's record).
        {"a row with another record", [](NodeBuildInput &, NodeState &s) { s.groups[2].items[0].setRecord(node(3, "c2")); }},
        {"a row fewer", [](NodeBuildInput &, NodeState &s) { s.groups[0].items.removeLast(); }},
    };
    // Each case works on its own copies of in and shown, so one case's change cannot leak into the
    // next.
    for (const Case &c : cases) {
        NodeBuildInput next = in;
        NodeState previous = shown;
        c.change(next, previous);
        // The pointer is to a local copy that outlives the buildNodeState call it is used in.
        next.previous = &previous;
        const NodeBuild rebuilt = buildNodeState(next);
        const NodeBuild expected = fresh(next);
        EXPECT_TRUE(rebuilt.state == expected.state) << c.what;
        EXPECT_EQ(rebuilt.selection, expected.selection) << c.what;
        EXPECT_EQ(rebuilt.selectedNode, expected.selectedNode) << c.what;
    }
    // Taken over, not read again: the rows share the shown state's records.
    NodeBuildInput same = in;
    // With nothing changed, the rows take over the shown records: isSharedWith shows no copy was
    // made. Delay still comes from lastPing (55), the collecting flag is reset, and the 443 row
    // loses its 7.
    same.previous = &shown;
    const NodeBuild rebuilt = buildNodeState(same);
    EXPECT_TRUE(rebuilt.state.groups[2].items[0].item.isSharedWith(shown.groups[2].items[0].item));
    EXPECT_EQ(rebuilt.state.groups[0].items[0].delay.toInt(), 55);
    EXPECT_FALSE(rebuilt.state.groups[0].items[0].isCollecting);
    EXPECT_FALSE(rebuilt.state.groups[0].items[1].delay.isValid());
}

// The group list becomes [group 1, 7, empty group 2, group 3]. Node b sits at items[1] of the
// first group because the string before it is skipped, and its port 443 gives delay 42.
TEST(NodeBuild, KeysReadWithTheBodyGiveTheSameBuild) {
    NodeBuildInput in;
    in.session.nodeGroups =
        groups({{node(1, "a"), QVariant("bad entry"), node(2, "b", "NORMAL", 443)}, {}, {node(3, "c")}});
    in.session.nodeGroups.insert(1, QVariant(7)); // a group that is no map
    in.session.local.insert("selectedNode", QVariantMap{{"node_id", 2}});
    in.lastPing = [](const QString &address, int port) -> std::optional<int> {
        return address == "127.0.0.1" && port == 443 ? std::optional<int>(42) : std::nullopt;
    };
    const NodeBuild plain = buildNodeState(in);

    NodeBuildInput indexed = in;
    indexed.index = NodeIndex::of(in.session.nodeGroups);
    // indexes() tells whether the index was taken from exactly these groups; only then may the
    // build use its keys.
    ASSERT_TRUE(indexed.index->indexes(in.session.nodeGroups));
    const NodeBuild withKeys = buildNodeState(indexed);
    EXPECT_TRUE(withKeys.state == plain.state);
    // Node 2 is still in the list, so the selection is reported as refreshed.
    EXPECT_EQ(withKeys.selection, NodeBuild::Selection::refreshed);
    EXPECT_EQ(withKeys.selectedNode, plain.selectedNode);
    EXPECT_EQ(withKeys.state.groups[0].items[1].delay.toInt(), 42);

    // Keys of an equal copy are not these groups' keys: the records are read instead.
    NodeBuildInput stale = in;
    // An index of other groups fails indexes(), and the build falls back to reading the records,
    // with the same result as plain.
    stale.index = NodeIndex::of(groups({{node(9, "z")}}));
    EXPECT_FALSE(stale.index->indexes(in.session.nodeGroups));
    EXPECT_TRUE(buildNodeState(stale).state == plain.state);
}

// Node 1 appears twice, first as 新名字 in group 1 and again as 第二份 in group 2; the first match is
// the one taken.
TEST(NodeBuild, SelectionRefreshedDroppedOrUntouched) {
    NodeWorld w;
    w.global.session().update([&](SessionData &d) {
        d.nodeGroups = groups({{node(1, "新名字"), node(2, "b")}, {node(1, "第二份")}});
    });
    // The world starts with no localData key, so any save shows up as the key appearing.
    const auto saves = [&] { return w.world.preferences.values.contains("localData"); };

    // Still published: the fresh record (the first match) replaces the stored one, nothing saved.
    w.global.setLocal("selectedNode", QVariantMap{{"node_id", 1}, {"name", "旧名字"}});
    // The stored name differs from the published one, yet applySelection returns nothing and
    // nothing is saved. The fresh record only replaces the in-memory selection.
    NodeBuild b = initNodeState(w.env, 1);
    EXPECT_EQ(b.selection, NodeBuild::Selection::refreshed);
    EXPECT_EQ(applySelection(w.env, b), std::nullopt);
    EXPECT_EQ(w.global.selectedNode().value("name"), "新名字");
    EXPECT_EQ(b.state.selectedNodeId, 1);
    EXPECT_FALSE(saves());

    // No selection: nothing stored, nothing saved, even once time passes.
    w.global.setLocal("selectedNode", QVariantMap());
    {
        // The block scope disposes this page before the selection is changed for the next step.
        HomePage p(w);
        w.world.clock.advance(1000);
        EXPECT_EQ(w.global.selectedNode(), QVariantMap());
        EXPECT_FALSE(saves());
    }

    // A list without a single node (nothing loaded yet, or a service answering badly) says nothing
    // about the selection: it stays.
    const QVariantList published = w.global.nodeGroupList();
    w.global.setLocal("selectedNode", QVariantMap{{"node_id", 99}, {"name", "下线节点"}});
    // Two forms of an empty list are tried: no groups, and two groups with no nodes. Neither may
    // drop the stored node 99.
    for (const QVariantList &empty : {QVariantList{}, groups({{}, {}})}) {
        w.global.session().update([&](SessionData &d) { d.nodeGroups = empty; });
        HomePage p(w);
        w.world.clock.advance(1000);
        EXPECT_EQ(w.global.selectedNode().value("node_id"), 99);
        EXPECT_FALSE(saves());
    }
    // The published list has no node 99, so the next page drops the selection.
    w.global.session().update([&](SessionData &d) { d.nodeGroups = published; });

    // Gone from the list: dropped at once, saved 200 ms later.
    HomePage p(w);
    // The drop is visible at once in Global and in the page state; only the save waits.
    EXPECT_EQ(w.global.selectedNode(), QVariantMap());
    EXPECT_EQ(p.state().selectedNodeId, 0);
    // At 199 ms nothing is saved, at 200 it is, and the stored JSON carries an empty selectedNode.
    w.world.clock.advance(199);
    EXPECT_FALSE(saves());
    w.world.clock.advance(1);
    ASSERT_TRUE(saves());
    EXPECT_TRUE(w.world.preferences.values["localData"].contains("\"selectedNode\":{}"));
}

// The reducer alone: no service, no page.
TEST(NodeHome, ReducersAndLooks) {
    // The reducer is a plain function from state and action to a new state, so r is chained
    // through each call.
    const Reducer<NodeState> reduce = buildNodeReducer();
    NodeState r = reduce(NodeState{}, NodeActionCreator::setAnnouncementMessage({{"concat_text", "x"}}, 3));
    EXPECT_EQ(r.announcement.toMap().value("concat_text"), "x");
    EXPECT_EQ(r.unreadMessages, 3);
    r = reduce(r, NodeActionCreator::netReloadingNodeData(true));
    EXPECT_TRUE(r.isReloading);
    // While reloading, the body is the loading one.
    EXPECT_EQ(NodeHomeLook::body(r, false), NodeHomeLook::Body::loading);
    r = reduce(r, NodeActionCreator::netReloadingNodeData(false));
    r = reduce(r, NodeActionCreator::setReloadNodeResult(false));
    EXPECT_TRUE(r.reloadFailed);
    // A failed reload picks the retry text.
    EXPECT_EQ(NodeHomeLook::emptyText(r), "获取节点出错，请点击重试");
    // A service that did not answer at all is named as such, whatever the last reload said.
    NodeState unreachable = r;
    unreachable.session.serviceUnreachable = true;
    EXPECT_EQ(NodeHomeLook::emptyText(unreachable), "无法连接服务器，请点击重试");
    // Once reloading is cleared, the same state with the second argument true reports the empty
    // body.
    EXPECT_EQ(NodeHomeLook::body(r, true), NodeHomeLook::Body::empty);
    r = reduce(r, NodeActionCreator::pullToRefresh());
    // Each pull bumps refreshEnds by one.
    EXPECT_EQ(r.refreshEnds, 1);
    // A fresh build takes the place of the state; the pull's count carries on.
    NodeState fresh;
    fresh.generation = 7;
    // rebuildState replaces the state: generation becomes 7 and reloadFailed is cleared, but
    // refreshEnds keeps its 1.
    r = reduce(r, NodeActionCreator::rebuildState(fresh));
    EXPECT_EQ(r.generation, 7);
    EXPECT_EQ(r.refreshEnds, 1);
    EXPECT_FALSE(r.reloadFailed);
    EXPECT_EQ(reduce(r, NodeActionCreator::selectNode(5)).selectedNodeId, 5);
    const SessionData session{.switching = true};
    // A session change with switching set makes the state report a proxy switch.
    EXPECT_TRUE(reduce(r, Action(SessionAction::changed, session)).isSwitchingProxy());
}

TEST(NodeHome, PullAndReloadOnThePage) {
    NodeWorld w;
    w.global.session().update([&](SessionData &d) { d.nodeGroups = groups({{node(1, "a")}}); });
    HomePage p(w);
    // Marking a failure first lets the later successful result be seen clearing it.
    p.page->dispatch(NodeActionCreator::setReloadNodeResult(false));
    EXPECT_TRUE(p.state().reloadFailed);
    // The pull closes its indicator at once; the forced refresh it starts lands on its own.
    p.page->dispatch(NodeActionCreator::pullToRefresh());
    // The pull's count rises before any answer arrives. The forced global refresh it starts is
    // awaited on its own.
    EXPECT_EQ(p.state().refreshEnds, 1);
    ASSERT_TRUE(w.runUntil([&] { return w.global.globalApiLoaded(); }));

    // A successful result rebuilds from the global data as it is now; counters carry on.
    w.global.session().update([&](SessionData &d) { d.nodeGroups = groups({{node(1, "a"), node(2, "b")}}); });
    // The groups were changed just before, so a successful result must rebuild from them: two
    // nodes, and generation rises by exactly one.
    const int generation = p.state().generation;
    p.page->dispatch(NodeActionCreator::setReloadNodeResult(true));
    EXPECT_FALSE(p.state().reloadFailed);
    EXPECT_EQ(p.state().nodeCount(), 2);
    EXPECT_EQ(p.state().generation, generation + 1);
    EXPECT_EQ(p.state().refreshEnds, 1);
    // With no failure and no unreachable service, the empty text is the neutral one, even though
    // the list has rows.
    EXPECT_EQ(NodeHomeLook::emptyText(p.state()), "暂无可用节点");
    EXPECT_EQ(NodeHomeLook::body(p.state(), false), NodeHomeLook::Body::list);
}

TEST(NodeHome, Looks) {
    NodeState s;
    s.announcement = QVariantMap{{"concat_text", "公告"}};
    struct Case {
        qint64 unread;
        bool flag;
        bool shown;
    };
    // The announcement shows only when there are unread messages and the flag is true; either one
    // missing hides it.
    for (const Case c : {Case{1, true, true}, Case{0, true, false}, Case{1, false, false}}) {
        s.unreadMessages = c.unread;
        EXPECT_EQ(NodeHomeLook::showAnnouncement(s, c.flag), c.shown) << c.unread << c.flag;
    }
    // No value, an empty map, a map without concat_text, and blank concat_text all count as no
    // announcement.
    for (const QVariant &none : {QVariant(), QVariant(QVariantMap{}), QVariant(QVariantMap{{"title", "t"}}),
                                 QVariant(QVariantMap{{"concat_text", "  "}})}) {
        s.announcement = none;
        EXPECT_FALSE(NodeHomeLook::showAnnouncement(s, true)) << none.toMap().size();
    }
    // The speed steps up past 100 characters: 100 gives 20, 101 gives 40.
    EXPECT_EQ(NodeHomeLook::announcementSpeed(QString(100, 'a')), 20);
    EXPECT_EQ(NodeHomeLook::announcementSpeed(QString(101, 'a')), 40);
    // Switching wins over connected: (true, true) reads as switching, not connected.
    EXPECT_EQ(NodeHomeLook::status(true, true).first, "切换中");
    EXPECT_EQ(NodeHomeLook::status(false, true).first, "已连接");
    EXPECT_EQ(NodeHomeLook::status(false, false).first, "未连接");
}

TEST(NodeHome, ARowIsSpokenWithItsNameLatencyAndWhetherItIsChosen) {
    struct Case {
        QString name;
        QVariant latency;
        bool chosen;
        QString spoken;
    };
    // Latency reads as a figure only when it is a number. -1 reads as a timeout, and null or a
    // non-numeric string read as not measured. A blank name falls back to 未命名节点.
    for (const Case &c : {
             Case{"香港 01", 120, true, "香港 01, 延迟 120 毫秒, 已选中"},
             Case{"日本", 1500, false, "日本, 延迟 1500 毫秒, 未选中"},
             Case{"美国", QVariant(), false, "美国, 延迟未测, 未选中"},       // never measured
             Case{"美国", -1, true, "美国, 延迟超时, 已选中"},                // unreachable
             Case{"美国", QString("fast"), false, "美国, 延迟未测, 未选中"},  // not a figure
             Case{"  ", 80, false, "未命名节点, 延迟 80 毫秒, 未选中"},
         })
        EXPECT_EQ(NodeHomeLook::spokenRow(c.name, c.latency, c.chosen), c.spoken) << c.spoken.toStdString();
}

TEST(NodeHome, ItemTexts) {
    struct Rate {
        QVariant in;
        const char *out;
    };
    for (const Rate &r :
         {Rate{1.5, "1.5x"}, Rate{0, "无"}, Rate{2, "2x"}, Rate{QVariant(), "无"}, Rate{"abc", "无"}})
        EXPECT_EQ(ItemDisplay::rateText(r.in), QString::fromUtf8(r.out));
    // Colour follows load_state, except that a load_speed of "-" gives grey even for HIGH, and an
    // unknown state such as LOW also gives grey.
    EXPECT_EQ(ItemDisplay::loadColor("HIGH", "10%"), QColor(0xFF15C073));
    EXPECT_EQ(ItemDisplay::loadColor("NORMAL", "10%"), QColor(0xFFF79900));
    EXPECT_EQ(ItemDisplay::loadColor("FULL", "10%"), QColor(0xFFE50914));
    EXPECT_EQ(ItemDisplay::loadColor("HIGH", "-"), QColor(0xFF858585));
    EXPECT_EQ(ItemDisplay::loadColor("LOW", "10%"), QColor(0xFF858585));
    EXPECT_EQ(ItemDisplay::starImage(true), "assets/images/star_selected.png");
    // parseReason maps known status codes to text and returns an empty optional for others.
    EXPECT_EQ(NodeConnectStatus::parseReason("BAN_FLOW_EXHAUST"), QString("流量已耗尽，无法使用倍率节点。"));
    EXPECT_EQ(NodeConnectStatus::parseReason("NORMAL"), QString("正常"));
    EXPECT_FALSE(NodeConnectStatus::parseReason("OTHER").has_value());
}

TEST(NodeHome, ReloadWithAndWithoutFetching) {
    NodeWorld w;
    HomePage p(w);
    EXPECT_EQ(p.state().nodeCount(), 0);

    // Without fetching: rebuilt at once from what Global holds, no request, no loading mark.
    w.global.session().update([&](SessionData &d) { d.nodeGroups = groups({{node(1, "a")}}); });
    // Without fetching, the rebuild is synchronous. lastGlobalRequestTime staying 0 shows no
    // request was made.
    p.page->dispatch(NodeActionCreator::reloadNodeData(false));
    EXPECT_EQ(p.state().nodeCount(), 1);
    EXPECT_FALSE(p.state().isReloading);
    EXPECT_EQ(w.global.lastGlobalRequestTime(), 0);

    // Fetching: the service's three groups arrive, and the page is built once from them.
    const int built = p.state().generation;
    // The loading mark is set as soon as the fetch starts, and the wait ends when it clears.
    p.page->dispatch(NodeActionCreator::reloadNodeData(true));
    EXPECT_TRUE(p.state().isReloading);
    ASSERT_TRUE(w.runUntil([&] { return !p.state().isReloading; }));
    EXPECT_FALSE(p.state().reloadFailed);
    EXPECT_EQ(p.state().groups.size(), 3);
    EXPECT_EQ(p.state().generation, built + 1);

    // The same answer again leaves the groups as they were: the reload still builds the page anew
    // (its rows measure their latency again).
    const int again = p.state().generation;
    // An identical answer still yields a new generation. The scaffold never receives
    // checkGlobalApiResult from these page reloads.
    p.page->dispatch(NodeActionCreator::reloadNodeData(true));
    ASSERT_TRUE(w.runUntil([&] { return !p.state().isReloading; }));
    EXPECT_GT(p.state().generation, again);
    EXPECT_EQ(w.scaffoldGot(ScaffoldAction::checkGlobalApiResult), 0);

    // The service gone: the reload fails and the list keeps what it had.
    w.server->stop();
    // With the server stopped, the failure takes longer to surface, so the loop steps by 50 ms
    // within a 60 s budget. The old three groups stay shown.
    p.page->dispatch(NodeActionCreator::reloadNodeData(true));
    ASSERT_TRUE(w.runUntil([&] { return !p.state().isReloading; }, 50, 60000));
    EXPECT_TRUE(p.state().reloadFailed);
    EXPECT_EQ(p.state().groups.size(), 3);
}

TEST(NodeItems, ProbesAreStaggeredAndFillTheRows) {
    NodeWorld w;
    w.useProbes();
    // One listener stays open, and one port is bound and then closed so that connecting to it is
    // refused.
    QTcpServer open;
    ASSERT_TRUE(open.listen(QHostAddress::LocalHost, 0));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const int closedPort = closed.serverPort();
    closed.close();
    w.global.session().update([&](SessionData &d) {
        d.nodeGroups =
            groups({{node(1, "a", "NORMAL", open.serverPort()), node(2, "b", "NORMAL", closedPort)}});
    });
    HomePage p(w);
    const auto delay = [&](qint64 id) { return p.state().findItem(id)->delay; };

    // No figure exists at 299 ms; the first probe runs once the clock reaches 300.
    w.world.clock.advance(299);
    w.settle();
    EXPECT_FALSE(delay(1).isValid());
    w.world.clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return delay(1).isValid(); }));
    // The figure is at least 20 even on loopback.
    EXPECT_GE(delay(1).toInt(), 20); // the floor of a loopback figure
    EXPECT_FALSE(delay(2).isValid());
    // The second row is still empty when the first fills, and gets its figure 110 ms later: the
    // failure value for the refused port.
    w.world.clock.advance(110);
    ASSERT_TRUE(waitUntil([&] { return delay(2).isValid(); }));
    EXPECT_EQ(delay(2).toInt(), Network::failureValue);

    // A rebuild shows the cached figures at once and starts a new round.
    p.page->dispatch(NodeActionCreator::updateMainUI());
    // Right after the rebuild, the cached failure shows without waiting for the new round.
    EXPECT_EQ(delay(2).toInt(), Network::failureValue);
}

TEST(NodeItems, PressItemCases) {
    NodeWorld w;
    w.useProbes();
    // Every node points at one listening port, so each probe shows up as a connection.
    QTcpServer target;
    // All three nodes share this port, so probes counts every latency probe started.
    ASSERT_TRUE(target.listen(QHostAddress::LocalHost, 0));
    int probes = 0;
    // Each accepted socket is counted and queued for deletion.
    QObject::connect(&target, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = target.nextPendingConnection()) {
            s->deleteLater();
            ++probes;
        }
    });
    const int port = target.serverPort();
    w.global.session().update([&](SessionData &d) {
        d.nodeGroups = groups({{node(1, "a", "NORMAL", port), node(2, "b", "NORMAL", port),
                                node(3, "禁用", "BAN_FLOW_EXHAUST", port)}});
    });
    w.global.setLocal("selectedNode", node(1, "a", "NORMAL", port));
    HomePage p(w);
    // A second of clock lets the first round probe all three rows before any press.
    w.world.clock.advance(1000);
    ASSERT_TRUE(waitUntil([&] { return probes == 3; }));
    // The press sends the row's current record, as taken from the page state.
    const auto press = [&](qint64 id) {
        p.page->dispatch(ItemActionCreator::pressItem(p.state().findItem(id)->item));
    };
    // remeasured checks that a press's probe runs 100 ms later: at 99 ms the count must still be
    // one short, and after 1 more ms it must reach expected. An early probe makes it return false.
    const auto remeasured = [&](int expected) {
        w.world.clock.advance(99);
        w.settle();
        if (probes != expected - 1)
            return false;
        w.world.clock.advance(1);
        return waitUntil([&] { return probes == expected; });
    };

    // The selected node: only re-measured.
    press(1);
    // Pressing the already selected node only probes again; the selection stays 1.
    EXPECT_TRUE(remeasured(4));
    EXPECT_EQ(selectedId(w), 1);

    // During a switch: only re-measured.
    w.proxy.setSwitching(true);
    // While a switch is running, a press on another node only probes again.
    press(2);
    EXPECT_TRUE(remeasured(5));
    EXPECT_EQ(selectedId(w), 1);
    w.proxy.setSwitching(false);

    // Connected and banned: the scaffold explains, the selection stays.
    w.proxy.setVpnIsOpen(true);
    // With the VPN open, a banned node is refused. The scaffold gets nodeConnectStatusInvalid
    // carrying a title, the reason text and the node.
    press(3);
    EXPECT_EQ(selectedId(w), 1);
    const Action *invalid = w.scaffoldLast(ScaffoldAction::nodeConnectStatusInvalid);
    ASSERT_NE(invalid, nullptr);
    const QVariantMap data = *invalid->payload<QVariantMap>();
    EXPECT_EQ(data.value("title"), "切换节点不成功");
    EXPECT_EQ(data.value("body"), "流量已耗尽，无法使用倍率节点。");
    EXPECT_EQ(data.value("node").toMap().value("node_id").toInt(), 3);

    // Connected, another node: selected, the scaffold switches, saved 300 ms later.
    press(2);
    // Connected and allowed: the selection moves to 2 and the scaffold is told to switch once. The
    // save follows 300 ms later, later than the 200 ms of a dropped selection.
    EXPECT_EQ(selectedId(w), 2);
    EXPECT_EQ(p.state().selectedNodeId, 2);
    EXPECT_EQ(w.scaffoldGot(ScaffoldAction::switchProxyNode), 1);
    EXPECT_FALSE(w.world.preferences.values.contains("localData"));
    w.world.clock.advance(300);
    EXPECT_TRUE(w.world.preferences.values.value("localData").contains("\"node_id\":2"));

    // Disconnected, a banned node: selected without any channel call or switch.
    w.proxy.setVpnIsOpen(false);
    press(3);
    // probes + 1 is evaluated at the call, so this expects exactly one more probe after the press.
    EXPECT_TRUE(remeasured(probes + 1));
    EXPECT_EQ(selectedId(w), 3);
    EXPECT_EQ(p.state().selectedNodeId, 3);
    EXPECT_EQ(w.scaffoldGot(ScaffoldAction::switchProxyNode), 1);
    // With the VPN closed, the ban is not checked. The banned node is selected, with no new switch
    // and no channel call.
    EXPECT_TRUE(w.channel.calls.isEmpty());
}

TEST(NodeItems, CollectSucceedsOrFailsCleanly) {
    NodeWorld w;
    // refresh loads the service's data, which includes node 101.
    ASSERT_TRUE(w.refresh());
    HomePage p(w);
    const auto row = [&] { return *p.state().findItem(101); };
    ASSERT_FALSE(row().item.value("is_collected").toBool());

    // The first press marks the row as collecting until the request ends.
    p.page->dispatch(ItemActionCreator::pressCollectButton(row().item));
    EXPECT_TRUE(row().isCollecting);
    // The second press is ignored while the first request runs.
    p.page->dispatch(ItemActionCreator::pressCollectButton(row().item)); // ignored while running
    ASSERT_TRUE(w.runUntil([&] { return !row().isCollecting; }));
    EXPECT_TRUE(row().item.value("is_collected").toBool());
    // value(0, 1000) passes when no toast was shown or when the first toast lasted 1000 ms.
    EXPECT_EQ(w.world.toast.durations.value(0, 1000), 1000);

    // A 500 on the collect call ends the request with the flag unchanged: the row stays collected.
    w.server->setFault("/user/node/collect", DevFault{.httpStatus = 500});
    p.page->dispatch(ItemActionCreator::pressCollectButton(row().item));
    ASSERT_TRUE(w.runUntil([&] { return !row().isCollecting; }));
    EXPECT_TRUE(row().item.value("is_collected").toBool());
}

TEST(NodeCheckIn, FirstSecondAndLosingCheckIn) {
    NodeWorld w;
    ASSERT_TRUE(w.refresh());
    HomePage p(w);
    ASSERT_FALSE(w.global.userBool("is_checked_in"));

    // ActionLog counts the actions the page dispatches, here the press itself.
    ActionLog log(p.page.get());
    p.page->dispatch(DailyCheckInActionCreator::pressDailyCheckIn());
    EXPECT_EQ(log.count(DailyCheckInAction::pressDailyCheckIn), 1);
    ASSERT_EQ(w.world.dialogs.shown.size(), 1);
    EXPECT_EQ(w.world.dialogs.shown[0].title, "每天点一下，续命~");
    EXPECT_EQ(w.world.dialogs.shown[0].headerStyle, "GREEN");
    EXPECT_EQ(w.world.dialogs.shown[0].yesText, "签到");
    EXPECT_TRUE(w.world.dialogs.shown[0].noText.isEmpty());
    const int updates = w.scaffoldGot(ScaffoldAction::updateUI);
    // Pressing yes shows the loading overlay while the check-in request runs, and the wait ends at
    // the second dialog.
    w.world.dialogs.press("yes");
    EXPECT_TRUE(w.world.loading.showing);
    EXPECT_EQ(w.world.loading.lastText, "签到中..");
    ASSERT_TRUE(w.runUntil([&] { return w.world.dialogs.shown.size() == 2; }));
    EXPECT_FALSE(w.world.loading.showing);
    EXPECT_EQ(w.world.dialogs.shown[1].title, "签到成功！");
    EXPECT_EQ(w.world.dialogs.shown[1].yesText, "开心收下");
    EXPECT_EQ(w.world.dialogs.shown[1].noText, "查看权益记录");
    EXPECT_TRUE(w.global.userBool("is_checked_in"));
    // A successful check-in sets is_checked_in in the user data and sends exactly one updateUI to
    // the scaffold.
    EXPECT_EQ(w.scaffoldGot(ScaffoldAction::updateUI), updates + 1);
    w.world.dialogs.press("yes");

    // Again the same day: orange, no check-in button.
    p.page->dispatch(DailyCheckInActionCreator::pressDailyCheckIn());
    // Pressing again after checking in opens the orange already-checked dialog without any
    // request.
    ASSERT_EQ(w.world.dialogs.shown.size(), 3);
    EXPECT_EQ(w.world.dialogs.shown[2].title, "今天已签到，明天再来吧~");
    EXPECT_EQ(w.world.dialogs.shown[2].headerStyle, "ORANGE");
    EXPECT_EQ(w.world.dialogs.shown[2].yesText, "好的");
    EXPECT_EQ(w.world.dialogs.shown[2].noText, "查看权益记录");
    w.world.dialogs.press("yes");

    // A refused check-in (non-zero code): no dialog, no data change.
    const QString rawBefore = w.global.localData().value("apiRawData").toString();
    // pressCheckingIn sends the request directly, without the dialog. The service refuses it with
    // a non-zero code, so no dialog appears and apiRawData stays the same.
    p.page->dispatch(DailyCheckInActionCreator::pressCheckingIn());
    ASSERT_TRUE(w.runUntil([&] { return !w.world.loading.showing; }));
    EXPECT_EQ(w.world.dialogs.shown.size(), 3);
    EXPECT_EQ(w.global.localData().value("apiRawData").toString(), rawBefore);
}

TEST(NodeCheckIn, NothingWonOffersTheStore) {
    NodeWorld w;
    ASSERT_TRUE(w.refresh());
    // The flag is keyed by this client's device id and makes the check-in win nothing.
    w.server->setAccountFlag(w.api.deviceId, "checkin_lose", true);
    HomePage p(w);
    p.page->dispatch(DailyCheckInActionCreator::pressCheckingIn());
    ASSERT_TRUE(w.runUntil([&] { return w.world.dialogs.shown.size() == 1; }));
    EXPECT_TRUE(w.world.dialogs.shown[0].body.contains("没获得"));
    // The yes button offers the store, with its text taken from the user's product_buy_text.
    EXPECT_EQ(w.world.dialogs.shown[0].yesText, w.global.userString("product_buy_text"));
    EXPECT_FALSE(w.world.dialogs.shown[0].yesText.isEmpty());
}

TEST(NodeAnnouncement, MarkReadUpdatesCountAndMessage) {
    NodeWorld w;
    ASSERT_TRUE(w.refresh());
    HomePage p(w);
    // The service's data comes with unread messages and an announcement, and the test relies on
    // both.
    ASSERT_GT(p.state().unreadMessages, 0);
    const QVariantMap first = p.state().announcement.toMap();
    ASSERT_FALSE(first.isEmpty());

    p.page->dispatch(NodeActionCreator::pressAnnouncementMessage());
    ASSERT_EQ(w.world.dialogs.shown.size(), 1);
    const DialogSpec &d = w.world.dialogs.shown[0];
    EXPECT_EQ(d.title, first.value("title").toString());
    // The long-press copy joins the title and content with ": ".
    EXPECT_EQ(d.longPressCopyContent,
              first.value("title").toString() + ": " + first.value("content").toString());
    EXPECT_EQ(d.yesText, "设为已读");
    EXPECT_EQ(d.noText, "查看更多");
    const qint64 before = p.state().unreadMessages;
    w.world.dialogs.press("yes");
    // Marking the message read lowers the page's and Global's unread counts by one and moves the
    // announcement to another message.
    ASSERT_TRUE(w.runUntil([&] { return p.state().unreadMessages == before - 1; }));
    EXPECT_EQ(w.global.countUnreadMessage(), before - 1);
    EXPECT_NE(p.state().announcement.toMap().value("message_id"), first.value("message_id"));

    // A refused request changes nothing and shows nothing.
    w.server->setFault("/user/message/set-one-read", DevFault{.httpStatus = 500});
    p.page->dispatch(NodeActionCreator::pressAnnouncementMessage());
    w.world.dialogs.press("yes");
    // The wait ends once the API has counted a retry against the server's base URL. settle then
    // lets the failure finish.
    ASSERT_TRUE(w.runUntil([&] { return w.api._apiHostRetryMap.value(w.server->baseUrl()) > 0; }));
    w.settle();
    // The refused request leaves the count as it was and shows no toast.
    EXPECT_EQ(p.state().unreadMessages, before - 1);
    EXPECT_TRUE(w.world.toast.texts.isEmpty());
}
