// Peak memory of the client showing a 500-node list: the node home view, offscreen, over a page
// built from 500 published nodes, scrolled from top to bottom. Prints the peak RSS in MB.
//   QT_QPA_PLATFORM=offscreen build/release/bench/node_list_rss [nodes]
#include "PublishedNodes.h"
#include "data/Global.h"
#include "framework/Broadcaster.h"
#include "common/Env.h"
#include "framework/RowListModel.h"
#include "session/Session.h"
#include "widgets/node/home/NodeHomePage.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

void waitMs(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const int nodes = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
    Broadcaster broadcaster;
    Env env;
    Session session;
    env.broadcaster = &broadcaster;
    env.session = &session;
    Global global(env);
    env.global = &global;
    global.session().update([&](SessionData &d) { d.nodeGroups = publishedNodeGroups(nodes); });
    global.session().update([&](SessionData &d) {
        d.uiVisible = {{"global_check_in", true}, {"node_need_more", true}};
    });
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
    QQuickItem *list = nullptr;
    for (QQuickItem *item : view.rootObject()->findChildren<QQuickItem *>())
        if (QString::fromLatin1(item->metaObject()->className()).startsWith("QQuickListView"))
            list = item;
    if (list) {
        for (int step = 0; step < 400; ++step) {
            const double end = list->property("contentHeight").toDouble() - list->height();
            const double y = list->property("contentY").toDouble();
            if (y >= end - 1)
                break;
            list->setProperty("contentY", std::min(end, y + 400));
            waitMs(16);
        }
    }
    waitMs(300);
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("nodes=%d rows=%d peak_rss_mb=%.1f\n", nodes,
                store.rowModel() ? store.rowModel()->count() : 0, usage.ru_maxrss / 1024.0);
    page->dispose();
    return 0;
}
