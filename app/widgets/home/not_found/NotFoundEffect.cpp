/*
 * Wires the not-found page's back press to the navigator. The handler logs, replaces the current
 * route with "/home/scaffold" when a navigator exists, and always consumes the action.
 */
#include "NotFoundEffect.h"

#include "NotFoundAction.h"
#include "common/Logger.h"
#include "routers/Navigator.h"

namespace {

bool _onPressBack(const Context<NotFoundState> &ctx) {
    Logger::of("/home/not_found/effect").log("_onPressBack");
    if (Navigator *nav = ctx.env().navigator)
        nav->pushReplacementNamed(QStringLiteral("/home/scaffold"));
    return true;
}

} // namespace

Effect<NotFoundState> buildNotFoundEffect() {
    return Effect<NotFoundState>().on(NotFoundAction::pressBack, &_onPressBack);
}
