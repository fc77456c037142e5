/*
 * Jumps and back moves go through the environment's navigator and do nothing when it has none; a
 * jump without one is logged and completes with an empty QVariant.
 */
#include "NodeRoutes.h"

#include "common/Logger.h"
#include "common/Env.h"
#include "routers/Navigator.h"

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

} // namespace NodeRoutes
