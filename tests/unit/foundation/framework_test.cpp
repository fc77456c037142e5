/*
 * Tests the page framework: a Page holds state, runs each dispatched Action through its Effect and
 * then, unless the effect consumes it, through its Reducer, emitting stateChanged only on a
 * change. TestWorld supplies the environment, including a broadcaster of started pages, a fake
 * clock whose sleepers are resumed by advance(), and a toast recorder. Further tests cover
 * components and row adapters that reduce slices of the state, RowListModel's row-level diffing
 * and its lazily made rows, and loading a QML view against a page store.
 */
#include "framework/Page.h"
#include "framework/RowListModel.h"
#include "main/AppRoot.h"
#include "support/Recording.h"
#include "support/TestWorld.h"
#include "widgets/example/CounterAction.h"
#include "widgets/example/CounterPage.h"
#include "widgets/example/CounterReducer.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Actions used only by the component and adapter test, so no counter reducer reacts to them.
enum class ProbeAction { touch, rename };

// Defaulted equality lets whole row vectors be compared in EXPECT_EQ.
struct Row {
    QString id;
    QString label;
    bool operator==(const Row &) const = default;
};

struct ListState {
    int touches = 0;
    QString title;
    std::vector<Row> rows;
    bool operator==(const ListState &) const = default;
};

// Row reducer for ProbeAction::rename: the payload pairs a row id with a new label, and rows with
// any other id are returned unchanged.
Row renameRow(const Row &row, const QPair<QString, QString> &rename) {
    if (row.id != rename.first)
        return row;
    return Row{row.id, rename.second};
}

} // namespace

// The effect runs first and sees the old state: starting at 4, it records 4, returns false so the
// reducer still runs, and the count becomes 5.
TEST(Framework, EffectRunsBeforeReducer) {
    TestWorld world;
    int seenByEffect = -1;
    Effect<CounterState> effect;
    effect.onAction(CounterAction::increment, [&](const Action &, const Context<CounterState> &ctx) {
        seenByEffect = ctx.state().count;
        return false;
    });
    Page<CounterState> page(world.env, CounterState{.count = 4}, buildCounterReducer(), effect);
    page.start();
    page.dispatch(CounterActionCreator::incrementAction());
    EXPECT_EQ(seenByEffect, 4);
    EXPECT_EQ(page.state().count, 5);
}

// CounterPage's effect consumes an add of -3 and shows a toast, so the reducer never runs and no
// stateChanged is emitted; an add of 3 reaches the reducer and emits exactly one.
TEST(Framework, ConsumingEffectStopsTheReducer) {
    TestWorld world;
    auto page = std::make_unique<CounterPage>(world.env, RouteParams{});
    page->start();
    // The spy is attached after start(), so only the dispatches below are counted.
    QSignalSpy changed(page.get(), &PageBase::stateChanged);
    page->dispatch(CounterActionCreator::addAction(-3));
    EXPECT_EQ(page->state().count, 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(world.toast.texts, QStringList{"不能减少"});
    page->dispatch(CounterActionCreator::addAction(3));
    EXPECT_EQ(page->state().count, 3);
    EXPECT_EQ(changed.count(), 1);
}

// An add whose payload is a QString instead of a number, and a saved action with no payload, must
// both leave the default state.
TEST(Framework, WrongPayloadTypeNeitherCrashesNorChangesState) {
    TestWorld world;
    auto page = std::make_unique<CounterPage>(world.env, RouteParams{});
    page->start();
    page->dispatch(Action(CounterAction::add, QString("3")));
    page->dispatch(Action(CounterAction::saved));
    EXPECT_EQ(page->state(), CounterState{});
}

// Only started pages that are not disposed get broadcasts: disposing removes a page, a page never
// started was never registered, and a destroyed page removes itself, leaving a count of one.
TEST(Framework, BroadcastReachesLivePagesOnly) {
    TestWorld world;
    auto live = std::make_unique<CounterPage>(world.env, RouteParams{});
    auto disposed = std::make_unique<CounterPage>(world.env, RouteParams{});
    auto neverStarted = std::make_unique<CounterPage>(world.env, RouteParams{});
    live->start();
    disposed->start();
    disposed->dispose();
    {
        auto destroyed = std::make_unique<CounterPage>(world.env, RouteParams{});
        destroyed->start();
    }
    EXPECT_EQ(world.broadcaster.livePageCount(), 1);
    world.broadcaster.broadcast(CounterActionCreator::incrementAction());
    EXPECT_EQ(live->state().count, 1);
    EXPECT_EQ(disposed->state().count, 0);
    EXPECT_EQ(neverStarted->state().count, 0);
}

// The first page's effect destroys the second page in the middle of the broadcast; the broadcast
// must still finish without reaching it, and only the first page remains registered.
TEST(Framework, BroadcastSurvivesAPageDyingOnTheWay) {
    TestWorld world;
    std::unique_ptr<Page<CounterState>> second;
    Effect<CounterState> killer;
    killer.onAction(CounterAction::increment, [&](const Action &, const Context<CounterState> &) {
        second.reset();
        return false;
    });
    Page<CounterState> first(world.env, {}, buildCounterReducer(), killer);
    second = std::make_unique<CounterPage>(world.env, RouteParams{});
    first.start();
    second->start();
    world.broadcaster.broadcast(CounterActionCreator::incrementAction());
    EXPECT_EQ(first.state().count, 1);
    EXPECT_EQ(world.broadcaster.livePageCount(), 1);
}

// A save parks a 300 ms sleeper on the fake clock. When the page is destroyed or disposed first,
// advancing the clock resumes the task, but its result must not be applied.
TEST(Framework, TaskResumingAfterItsPageDiedDoesNothing) {
    TestWorld world;
    {
        auto page = std::make_unique<CounterPage>(world.env, RouteParams{});
        page->start();
        page->dispatch(CounterActionCreator::saveAction());
        EXPECT_TRUE(page->state().isSaving);
        EXPECT_EQ(world.clock.sleepers(), 1);
    }
    world.clock.advance(300); // resumes into a dead context: must not touch the freed page
    EXPECT_EQ(world.clock.sleepers(), 0);

    auto disposed = std::make_unique<CounterPage>(world.env, RouteParams{});
    disposed->start();
    disposed->dispatch(CounterActionCreator::saveAction());
    disposed->dispose();
    world.clock.advance(300);
    EXPECT_TRUE(disposed->state().savedText.isEmpty());
}

// The save finishes at exactly 300 ms: at 299 it is still saving. The second save is ignored while
// saving, so there is one sleeper, and savedText holds the count at save time, here 1.
TEST(Framework, AsyncEffectFinishesWhileThePageLives) {
    TestWorld world;
    auto page = std::make_unique<CounterPage>(world.env, RouteParams{});
    page->start();
    page->dispatch(CounterActionCreator::incrementAction());
    page->dispatch(CounterActionCreator::saveAction());
    page->dispatch(CounterActionCreator::saveAction()); // ignored while saving
    EXPECT_EQ(world.clock.sleepers(), 1);
    world.clock.advance(299);
    EXPECT_TRUE(page->state().isSaving);
    world.clock.advance(1);
    EXPECT_FALSE(page->state().isSaving);
    EXPECT_EQ(page->state().savedText, "1");
    EXPECT_EQ(page->runningTasks(), 0);
}

TEST(Framework, ComponentAndRowReducersSeeEveryActionOfTheirPage) {
    TestWorld world;
    // The page's own reducer and effect are empty, so any change here comes from the component and
    // the adapter.
    Page<ListState> page(world.env, ListState{.rows = {{"a", "A"}, {"b", "B"}}}, {}, {});
    page.addComponent<int>({[](const ListState &s) { return s.touches; },
                            [](const ListState &s, const int &t) {
                                ListState next = s;
                                next.touches = t;
                                return next;
                            }},
                           Reducer<int>().on(
                               ProbeAction::touch, +[](const int &t) { return t + 1; }));
    page.addAdapter<Row>({
        [](const ListState &s) { return s.rows; },
        [](const ListState &s, std::vector<Row> rows) {
            ListState next = s;
            next.rows = std::move(rows);
            return next;
        },
        {},
        {{"", Reducer<Row>().on(ProbeAction::rename, &renameRow)}},
    });
    page.start();
    page.dispatch(Action(ProbeAction::touch));
    page.dispatch(Action(ProbeAction::rename, qMakePair(QString("b"), QString("Bee"))));
    EXPECT_EQ(page.state().touches, 1);
    EXPECT_EQ(page.state().rows, (std::vector<Row>{{"a", "A"}, {"b", "Bee"}}));
}

// Rows are matched by the "id" key. The first call inserts both rows, the second changes row 2's
// label and appends row 3, and the third removes rows 2 and 3, giving one change, two inserts and
// one removal without a reset. A list sharing no ids resets; the "label" role is UserRole + 2.
TEST(Framework, RowListModelReportsRowsNotResets) {
    RowListModel model({"id", "label"}, "id");
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.setRows({{{"id", 1}, {"label", "a"}}, {{"id", 2}, {"label", "b"}}});
    model.setRows({{{"id", 1}, {"label", "a"}}, {{"id", 2}, {"label", "B"}}, {{"id", 3}, {"label", "c"}}});
    model.setRows({{{"id", 1}, {"label", "a"}}});
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(removed.count(), 1);
    model.setRows({{{"id", 9}, {"label", "z"}}});
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.get(0).value("label"), "z");
    EXPECT_EQ(model.data(model.index(0), Qt::UserRole + 2), QVariant("z"));
}

// A sourced row's map is made only when the row is read, kept while the same source object stays,
// and made again when the source changes or the map is dropped; the count of made maps follows
// each step.
TEST(Framework, RowListModelMakesSourcedRowsWhenReadAndKeepsThemWhileTheSourceStays) {
    struct Source : RowSource {
        Source(QString label, int *made) : label(std::move(label)), made(made) {}
        QVariantMap make() const override {
            ++*made;
            return {{"id", label.left(1)}, {"label", label}};
        }
        QString label;
        int *made;
    };
    int made = 0;
    const auto a = std::make_shared<const Source>("a1", &made);
    const auto b = std::make_shared<const Source>("b1", &made);
    RowListModel model({"id", "label"}, "id");
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Row "h" comes with its map and no source, so it counts as made at once: madeRows is 1 before
    // anything is read.
    model.setRows(QList<RowListModel::Row>{{"h", {{"id", "h"}, {"label", "head"}}, nullptr}, {"a", {}, a}, {"b", {}, b}});
    EXPECT_EQ(made, 0) << "nothing is made before the view reads it";
    EXPECT_EQ(model.madeRows(), 1);
    EXPECT_EQ(model.data(model.index(2), Qt::UserRole + 2), QVariant("b1"));
    EXPECT_EQ(model.get(2).value("label"), "b1");
    EXPECT_EQ(made, 1) << "a row is made once";
    EXPECT_EQ(model.madeRows(), 2);

    // The same sources again: no change, nothing made again; a new source for one row: that row only.
    const auto b2 = std::make_shared<const Source>("b2", &made);
    model.setRows(QList<RowListModel::Row>{{"h", {{"id", "h"}, {"label", "head"}}, nullptr}, {"a", {}, a}, {"b", {}, b}});
    EXPECT_EQ(changed.count(), 0);
    // Only row 2's source changes, so one dataChanged for row 2, and reading it makes the new map:
    // made becomes 2.
    model.setRows(QList<RowListModel::Row>{{"h", {{"id", "h"}, {"label", "head"}}, nullptr}, {"a", {}, a}, {"b", {}, b2}});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().value<QModelIndex>().row(), 2);
    EXPECT_EQ(model.get(2).value("label"), "b2");
    EXPECT_EQ(made, 2);
    // Another order of keys resets; the rows are still made only when read.
    model.setRows(QList<RowListModel::Row>{{"b", {}, b2}, {"a", {}, a}});
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.get(1).value("label"), "a1");
    EXPECT_EQ(made, 3);

    // Read from end to end, a long list keeps only the maps near where it is read.
    const int rows = RowListModel::keptMadeRows * 3;
    QList<RowListModel::Row> many;
    for (int i = 0; i < rows; ++i)
        many.append({i, {}, std::make_shared<const Source>(QString("r%1").arg(i), &made)});
    model.setRows(many);
    for (int i = 0; i < rows; ++i) {
        ASSERT_EQ(model.get(i).value("label"), QString("r%1").arg(i));
        ASSERT_LE(model.madeRows(), RowListModel::keptMadeRows);
    }
    EXPECT_EQ(model.get(0).value("label"), "r0") << "a dropped row is made again";
}

// Creating the QML view with the store dispatches the build lifecycle action once; calling the
// store's increment slot from outside emits changed once and updates countText with the new count.
TEST(Framework, ExampleViewLoadsAndDispatchesBuild) {
    TestWorld world;
    CounterPage page(world.env, {});
    ActionLog log(&page);
    page.start();
    CounterStore store(&page);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, QUrl("qrc:/Pomarel/Example/CounterView.qml"));
    std::unique_ptr<QObject> view(
        component.createWithInitialProperties({{"store", QVariant::fromValue(&store)}}));
    ASSERT_TRUE(view) << component.errorString().toStdString();
    EXPECT_EQ(log.count(Lifecycle::build), 1);
    QSignalSpy changed(&store, &PageStore::changed);
    QMetaObject::invokeMethod(&store, "increment");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store.countText(), "已点击 1 次");
}
