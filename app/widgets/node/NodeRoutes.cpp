#include "NodeRoutes.h"

#include "common/Global.h"
#include "common/Logger.h"
#include "framework/Env.h"
#include "framework/PageBase.h"

#if __has_include("routers/Navigator.h")
#include "routers/Navigator.h"
#define NODE_ROUTES_HAVE_NAVIGATOR 1
#endif

namespace NodeRoutes {

QCoro::Task<QVariant> jump(const Env &env, QString location) {
#ifdef NODE_ROUTES_HAVE_NAVIGATOR
    if (env.navigator)
        co_return co_await env.navigator->jump(location);
#endif
    Logger::of(QStringLiteral("/node/routes")).log("jump, 没有导航器: " + location + "，跳过.");
    co_return QVariant();
}

bool dispatchToScaffold(const Env &env, const Action &action) {
    if (!env.global || !env.global->scaffoldContext || !env.global->scaffoldContext->isAlive())
        return false;
    env.global->scaffoldContext->dispatch(action);
    return true;
}

} // namespace NodeRoutes
