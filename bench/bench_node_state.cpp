#include "PublishedNodes.h"
#include "common/Json.h"
#include "data/Global.h"
#include "framework/Broadcaster.h"
#include "common/Env.h"
#include "framework/RowListModel.h"
#include "session/Session.h"
#include "widgets/node/home/NodeAction.h"
#include "widgets/node/home/NodeHomePage.h"
#include "widgets/node/home/NodeStateBuilder.h"

#include <benchmark/benchmark.h>

// Building the node page from the published groups: the pure build, the whole rebuild a page does
// on a redraw request (build, state swap, the view's rows), and the build of newly published groups
// (every record new to the page), for 500 to 5,000 nodes. The
// groups are read from the service's JSON text by the client's own reader, as the client holds them
// (one shared copy of each key).

static QVariantList parsedNodeGroups(int nodes, bool lastLoadMoved = false) {
    QString text = publishedBody(nodes);
    // A publication as a refresh brings it: the same nodes, one figure moved (the last node's
    // load), so everything before it compares equal.
    if (lastLoadMoved) {
        const qsizetype at = text.lastIndexOf(QStringLiteral("\"load_speed\":\"35%\""));
        text.replace(at, 18, QStringLiteral("\"load_speed\":\"36%\""));
    }
    const std::optional<QVariantMap> body = Json::parseObject(text);
    return body ? body->value("data").toMap().value("node_group_list").toList() : QVariantList();
}

static void BM_buildNodeState(benchmark::State &state) {
    NodeBuildInput in;
    in.session.nodeGroups = parsedNodeGroups(static_cast<int>(state.range(0)));
    in.session.local.insert("selectedNode", QVariantMap{{"node_id", qint64(state.range(0) / 2)}});
    in.lastPing = [](const QString &, int) -> std::optional<int> { return 42; };
    for (auto _ : state)
        benchmark::DoNotOptimize(buildNodeState(in));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_buildNodeState)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

/// The node page started on published groups, as the scaffold's tab starts it, with the selected
/// node in the middle of the list.
struct StartedPage {
    StartedPage(const QVariantList &groups, int nodes) {
        env.global = &global;
        global.session().update([&](SessionData &d) { d.nodeGroups = groups; });
        global.setLocal("selectedNode", QVariantMap{{"node_id", qint64(nodes / 2)}});
        page = std::make_unique<NodeHomePage>(env, RouteParams{});
        store = std::make_unique<NodeHomeStore>(page.get());
        page->start();
    }
    ~StartedPage() { page->dispose(); }
    Broadcaster broadcaster;
    Session session;
    Env env = [this] {
        Env e;
        e.broadcaster = &broadcaster;
        e.session = &session;
        return e;
    }();
    Global global{env};
    std::unique_ptr<NodeHomePage> page;
    std::unique_ptr<NodeHomeStore> store;
};

static void BM_nodePageRebuild(benchmark::State &state) {
    const int nodes = static_cast<int>(state.range(0));
    StartedPage w(parsedNodeGroups(nodes), nodes);
    int builds = 0;
    for (auto _ : state) {
        const int before = w.page->state().generation;
        w.page->dispatch(NodeActionCreator::updateMainUI());
        builds += w.page->state().generation != before;
    }
    // Proof: every round built the page, and the view lists every node.
    state.counters["builds"] = double(builds);
    state.counters["rounds"] = double(state.iterations());
    state.counters["rows"] = double(w.store->rowModel()->count());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_nodePageRebuild)->Arg(500)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Two published lists of the same nodes by turns, one load figure apart: each round the session
// gets groups the page has not seen, and the page builds them from the records.
static void BM_nodePageNewGroups(benchmark::State &state) {
    const int nodes = static_cast<int>(state.range(0));
    const QVariantList lists[] = {parsedNodeGroups(nodes), parsedNodeGroups(nodes, true)};
    StartedPage w(lists[0], nodes);
    int turn = 0;
    int builds = 0;
    for (auto _ : state) {
        const int before = w.page->state().generation;
        w.global.session().update([&](SessionData &d) { d.nodeGroups = lists[turn ^= 1]; });
        builds += w.page->state().generation != before;
    }
    // Proof: every round built the page, and the view lists every node.
    state.counters["builds"] = double(builds);
    state.counters["rounds"] = double(state.iterations());
    state.counters["rows"] = double(w.store->rowModel()->count());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_nodePageNewGroups)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
