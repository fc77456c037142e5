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

static void BM_nodePageRebuild(benchmark::State &state) {
    Broadcaster broadcaster;
    Env env;
    Session session;
    env.broadcaster = &broadcaster;
    env.session = &session;
    Global global(env);
    env.global = &global;
    global.session().update(
        [&](SessionData &d) { d.nodeGroups = parsedNodeGroups(static_cast<int>(state.range(0))); });
    global.setLocal("selectedNode", QVariantMap{{"node_id", qint64(state.range(0) / 2)}});
    auto page = std::make_unique<NodeHomePage>(env, RouteParams{});
    NodeHomeStore store(page.get());
    page->start();
    for (auto _ : state)
        page->dispatch(NodeActionCreator::updateMainUI());
    // The rows the view got: proof the rebuild listed every node.
    state.counters["rows"] = double(store.rowModel()->count());
    page->dispose();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_nodePageRebuild)->Arg(500)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Two published lists of the same nodes by turns, one load figure apart: each round the session
// gets groups the page has not seen, and the page builds them from the records.
static void BM_nodePageNewGroups(benchmark::State &state) {
    Broadcaster broadcaster;
    Env env;
    Session session;
    env.broadcaster = &broadcaster;
    env.session = &session;
    Global global(env);
    env.global = &global;
    const int nodes = static_cast<int>(state.range(0));
    const QVariantList lists[] = {parsedNodeGroups(nodes), parsedNodeGroups(nodes, true)};
    global.session().update([&](SessionData &d) { d.nodeGroups = lists[0]; });
    global.setLocal("selectedNode", QVariantMap{{"node_id", qint64(nodes / 2)}});
    auto page = std::make_unique<NodeHomePage>(env, RouteParams{});
    NodeHomeStore store(page.get());
    page->start();
    int turn = 0;
    int builds = 0;
    for (auto _ : state) {
        const int before = page->state().generation;
        global.session().update([&](SessionData &d) { d.nodeGroups = lists[turn ^= 1]; });
        builds += page->state().generation != before;
    }
    // Proof: every round built the page, and the view lists every node.
    state.counters["builds"] = double(builds);
    state.counters["rounds"] = double(state.iterations());
    state.counters["rows"] = double(store.rowModel()->count());
    page->dispose();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_nodePageNewGroups)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
