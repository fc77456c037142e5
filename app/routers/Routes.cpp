#include "routers/Routes.h"

#include "routers/Router.h"
#include "widgets/home/guide/GuidePage.h"
#include "widgets/home/mine/MinePage.h"
#include "widgets/home/not_found/NotFoundPage.h"
#include "widgets/home/scaffold/HomeScaffoldPage.h"
#include "widgets/home/splash/SplashPage.h"
#include "widgets/node/NodeRoutes.h"
#include "widgets/node/home/NodeAction.h"

namespace Routes {

ScaffoldHooks scaffoldHooks() {
    ScaffoldHooks hooks;
    hooks.nodeUpdateMainUI = {NodeActionCreator::updateMainUI()};
    hooks.nodeReloadWithoutFetch = {NodeActionCreator::reloadNodeData(false)};
    hooks.userUpdateMainUI = {Action(MineAction::updateMainUI)};
    return hooks;
}

void configureRoutes(Router &router) {
    // In the table's order. A path not listed here shows the not-found page; pages join the table
    // as their screens land.
    router.define(QStringLiteral("/"), &HomeSplashPage::build);
    router.define(QStringLiteral("/home/guide"), &HomeGuidePage::build);
    router.define(QStringLiteral("/home/scaffold"), [&router](const Env &env, const RouteParams &params) {
        return HomeScaffoldPage::build(env, params, router, scaffoldHooks());
    });
    NodeRoutes::define(router); // "/node/home", "/node/settings", "/node/settings/subscribe"
    // Tab 1 of the scaffold only: in the registry, but no route reaches it.
    router.registerPage(QStringLiteral("/user/home"), &UserMinePage::build);
    router.setNotFound(&NotFoundPage::build);
}

} // namespace Routes
