#include "NodeRoutes.h"

#include "common/Global.h"
#include "common/Logger.h"
#include "framework/Env.h"
#include "framework/PageBase.h"

#include "home/NodeHomePage.h"
#include "routers/Navigator.h"
#include "routers/Router.h"
#include "settings/NodeSettingsPage.h"
#include "settings/subscribe/SubscribePage.h"

namespace NodeRoutes {

QCoro::Task<QVariant> jump(const Env &env, QString location) {
    if (env.navigator)
        co_return co_await env.navigator->jump(location);
    Logger::of(QStringLiteral("/node/routes")).log("jump, 没有导航器: " + location + "，跳过.");
    co_return QVariant();
}

void back(const Env &env) {
    if (env.navigator)
        env.navigator->back();
}

void define(Router &router) {
    router.define(QString::fromLatin1(home), [](const Env &env, const RouteParams &) {
        auto page = makeNodeHomePage(env);
        auto *store = new NodeHomeStore(page.get(), page.get());
        return RoutePage{std::move(page), store, QUrl(QStringLiteral("qrc:/Pomarel/Node/NodeHomeView.qml"))};
    });
    router.define(QString::fromLatin1(settings), [](const Env &env, const RouteParams &) {
        auto page = makeNodeSettingsPage(env);
        auto *store = new NodeSettingsStore(page.get(), page.get());
        return RoutePage{std::move(page), store, QUrl(QStringLiteral("qrc:/Pomarel/Node/NodeSettingsView.qml"))};
    });
    router.define(QString::fromLatin1(subscribe), [](const Env &env, const RouteParams &) {
        auto page = makeSubscribePage(env);
        auto *store = new SubscribeStore(page.get(), page.get());
        return RoutePage{std::move(page), store, QUrl(QStringLiteral("qrc:/Pomarel/Node/SubscribeView.qml"))};
    });
}

bool dispatchToScaffold(const Env &env, const Action &action) {
    if (!env.global || !env.global->scaffoldContext || !env.global->scaffoldContext->isAlive())
        return false;
    env.global->scaffoldContext->dispatch(action);
    return true;
}

} // namespace NodeRoutes
