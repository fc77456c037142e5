// Peak memory of the client showing a 500-node list: the node home view, offscreen, over a page
// built from 500 published nodes, scrolled from top to bottom. Prints the peak RSS in MB and, as proof
// of the scroll, the last row index under the list's bottom edge and the final contentY.
//   QT_QPA_PLATFORM=offscreen build/release/bench/node_list_rss [nodes]
// With --arrive the page starts empty and the nodes arrive as a fetched global data body (applied
// with the host's file store, then the reload's outcome as the page records it): prints the UI loop's longest pause then,
// beside the longest pause of the same loop idle just before.
//   QT_QPA_PLATFORM=offscreen build/release/bench/node_list_rss 5000 --arrive [--on-ui-thread]
// The body is read on a worker thread as the client does; --on-ui-thread reads it on the UI thread
// (the way it was), for comparison.
#include "PublishedNodes.h"
#include "common/Json.h"
#include "data/Global.h"
#include "framework/Broadcaster.h"
#include "common/Env.h"
#include "session/Session.h"
#include "host/FilePreferences.h"
#include "widgets/node/home/NodeAction.h"
#include "widgets/node/home/NodeHomePage.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>

namespace {

/// Runs the event loop for `ms` as the client's runs: a bare processEvents() never carries out
/// deferred deletions, so every row a scroll replaced would stay in memory.
void waitMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

/// The longest time between two turns of the event loop, seen by a 1 ms timer.
class PauseMeter {
public:
    PauseMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestNs = std::max(m_longestNs, m_since.nsecsElapsed());
            m_since.restart();
        });
        m_since.start();
        m_timer.start();
    }
    double takeLongestMs() {
        const double ms = double(std::max(m_longestNs, m_since.nsecsElapsed())) / 1e6;
        m_longestNs = 0;
        m_since.restart();
        return ms;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longestNs = 0;
};

QCoro::Task<> applyAndRedraw(Global &global, Page<NodeState> &page, QString raw, bool onUiThread, bool &applied,
                             double &applyMs, double &pageMs, bool &done) {
    QElapsedTimer t;
    t.start();
    if (onUiThread) {
        applied = global.updateData(raw);
    } else {
        QCoro::Task<bool> apply = global.updateDataOffThread(raw);
        applied = co_await apply;
    }
    applyMs = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    // What the page's reload does once the answer is applied (the session change built the page).
    page.dispatch(NodeActionCreator::reloadAnswered(true));
    pageMs = double(t.nsecsElapsed()) / 1e6;
    done = true;
}

int measureArrival(Global &global, Page<NodeState> &page, QQuickItem *list, const QString &raw, int nodes,
                   bool onUiThread) {
    // Making the body leaves a few hundred thousand small freed blocks that the client never has;
    // the allocator would merge them on the UI thread at its next large request (some 20 ms of a
    // pause that is not the client's). Hand them back before the measurement starts.
    malloc_trim(0);
    PauseMeter meter;
    waitMs(500);
    const double idleMs = meter.takeLongestMs();
    double applyMs = 0, pageMs = 0;
    bool applied = false, done = false;
    std::optional<QCoro::Task<>> work;
    QTimer::singleShot(0, [&] { work.emplace(applyAndRedraw(global, page, raw, onUiThread, applied, applyMs, pageMs, done)); });
    waitMs(1500);
    while (!done)
        waitMs(100);
    const double longestMs = meter.takeLongestMs();
    const int rows = list->property("count").toInt();
    // apply_ms is wall time from the start of the read to the applied session (off the UI thread
    // most of it is spent on a worker); longest_pause_ms is what the UI loop felt.
    std::printf("arrive nodes=%d read=%s applied=%s rows=%d longest_pause_ms=%.1f idle_longest_pause_ms=%.1f "
                "apply_ms=%.1f page_ms=%.1f\n",
                nodes, onUiThread ? "ui-thread" : "worker", applied ? "yes" : "no", rows, longestMs, idleMs,
                applyMs, pageMs);
    return applied && rows > std::min<qsizetype>(nodes, GlobalBody::maxNodes) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool arrive = args.contains(QStringLiteral("--arrive"));
    const int nodes = args.size() > 1 && args[1].toInt() > 0 ? args[1].toInt() : 500;
    QTemporaryDir dir;
    FilePreferences preferences(dir.filePath(QStringLiteral("preferences.json")));
    // A returning user's store holds the body the client kept last time (these nodes, another
    // message; of a longer list only the nodes it keeps): the body that arrives replaces it.
    const QString raw = arrive ? publishedBody(nodes) : QString();
    if (arrive)
        preferences.setString(QStringLiteral("globalBody"),
                              publishedBody(int(std::min<qsizetype>(nodes, GlobalBody::maxNodes)))
                                  .replace(QStringLiteral("\"message\":\"\""), QStringLiteral("\"message\":\" \"")));
    Broadcaster broadcaster;
    Session session;
    Env env;
    env.broadcaster = &broadcaster;
    env.session = &session;
    env.platform.preferences = &preferences;
    Global global(env);
    env.global = &global;
    // The groups as the client holds them: read from the service's text by the client's reader
    // (one shared copy of each key), not maps built here.
    if (!arrive)
        global.session().update([&](SessionData &d) {
            d.nodeGroups = Json::parseObject(publishedBody(nodes))->value("data").toMap().value("node_group_list").toList();
        });
    global.session().update([&](SessionData &d) { d.uiVisible = {{"global_check_in", true}, {"node_need_more", true}}; });
    auto page = std::make_unique<NodeHomePage>(env, RouteParams{});
    NodeHomeStore store(page.get());
    page->start();

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setInitialProperties({{"store", QVariant::fromValue<QObject *>(&store)}});
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(480, 800);
    view.setSource(QUrl(QStringLiteral("qrc:/Pomarel/Node/NodeHomeView.qml")));
    if (view.status() != QQuickView::Ready) {
        std::fprintf(stderr, "view failed to load\n");
        return 1;
    }
    view.show();
    waitMs(500);
    // Scroll the list to its end in steps, so delegates are made and reused as a user would see them.
    // The list is the UI kit's pull-to-refresh list, a ListView declared in QML: find it by its base.
    QQuickItem *list = nullptr;
    for (QQuickItem *item : view.rootObject()->findChildren<QQuickItem *>())
        if (item->inherits("QQuickListView") && item->objectName() == QLatin1String("nodeList"))
            list = item;
    if (!list) {
        std::fprintf(stderr, "node list not found\n");
        return 1;
    }
    if (arrive) {
        const int code =
            measureArrival(global, *page, list, raw, nodes, args.contains(QStringLiteral("--on-ui-thread")));
        page->dispose();
        return code;
    }
    // The content height is an estimate until the last rows exist, so the end moves while we scroll:
    // stop only once the list itself says it is at its end.
    int steps = 0;
    for (; steps < 20000 && !list->property("atYEnd").toBool(); ++steps) {
        const double end = list->property("originY").toDouble() + list->property("contentHeight").toDouble() +
                           list->property("bottomMargin").toDouble() - list->height();
        const double y = list->property("contentY").toDouble();
        list->setProperty("contentY", std::min(end, y + 400));
        waitMs(16);
    }
    waitMs(300);
    // Proof that the end is on screen: the lowest row in sight is the model's last (a short list
    // leaves empty space under its rows, hence the walk upwards).
    const double contentY = list->property("contentY").toDouble();
    int lastVisible = -1;
    for (double y = contentY + list->height() - 2; lastVisible < 0 && y > contentY; y -= 8)
        QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, lastVisible), Q_ARG(qreal, list->width() / 2),
                                  Q_ARG(qreal, y));
    const int count = list->property("count").toInt();
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("nodes=%d rows=%d steps=%d at_end=%s last_visible_index=%d contentY=%.0f peak_rss_mb=%.1f\n", nodes,
                count, steps, list->property("atYEnd").toBool() ? "yes" : "no", lastVisible, contentY,
                usage.ru_maxrss / 1024.0);
    if (lastVisible != count - 1) {
        std::fprintf(stderr, "the list did not reach its last row\n");
        page->dispose();
        return 1;
    }
    page->dispose();
    return 0;
}
