#include "common/Env.h"
#include "framework/Broadcaster.h"
#include "framework/RowListModel.h"
#include "session/Session.h"
#include "widgets/user/message/MessagePage.h"
#include "widgets/user/shared/PagedList.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

// The message list scrolled to 5,000 rows: the cost of one more page of 20 (the page's reducers,
// the row cache and the row model the view reads), with every earlier row kept. The counters prove
// the model only appended: "inserted" rows arrived through inserts, "resets" must stay 0.

namespace {
ListPage pageFrom(int first, int total) {
    ListPage page;
    page.total = total;
    for (int id = first; id < first + 20; ++id)
        page.rows << QVariantMap{{"message_id", id + 1},
                                 {"title", QStringLiteral("消息 %1").arg(id)},
                                 {"content", QStringLiteral("第 %1 条消息的内容，两行以内显示。").arg(id)},
                                 {"is_read", id % 3 == 0},
                                 {"time_insert_text", QStringLiteral("2026-12-16 12:00")}};
    page.served = 20;
    return page;
}
} // namespace

static void BM_messagePageAppendAt5000(benchmark::State &state) {
    Broadcaster broadcaster;
    Session session;
    Env env;
    env.broadcaster = &broadcaster;
    env.session = &session;
    constexpr int total = 1000000; // never reached: every page is a further one
    auto page = std::make_unique<UserMessagePage>(env, RouteParams{});
    MessageStore store(page.get());
    page->start(); // without a service the first page ends empty at once
    const int generation = page->state().list.generation;
    int rows = 0;
    while (rows < 5000) {
        page->dispatch(PagedListActionCreator::morePageLoaded(PageLoad{generation, pageFrom(rows, total)}));
        rows += 20;
    }
    int inserted = 0, resets = 0;
    QObject::connect(store.rowModel(), &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex &, int first, int last) { inserted += last - first + 1; });
    QObject::connect(store.rowModel(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    for (auto _ : state) {
        page->dispatch(PagedListActionCreator::morePageLoaded(PageLoad{generation, pageFrom(rows, total)}));
        rows += 20;
    }
    state.counters["rows"] = double(store.rowModel()->count());
    state.counters["inserted"] = double(inserted);
    state.counters["resets"] = double(resets);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peakRssMiB"] = double(usage.ru_maxrss) / 1024.0;
    page->dispose();
}
// 50 pages from 5,000 rows on: the list stays at about 5,000 rows throughout.
BENCHMARK(BM_messagePageAppendAt5000)->Iterations(50)->Unit(benchmark::kMillisecond);
