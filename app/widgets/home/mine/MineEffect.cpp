#include "MineEffect.h"

#include "MineAction.h"
#include "ui/ThemeManager.h"
#include "common/Env.h"
#include "routers/Navigator.h"

namespace {

bool _onToggleTheme(const Context<MineState> &ctx) {
    if (ThemeManager *theme = ctx.env().theme)
        theme->toggle();
    return true;
}

// The account pages replace the session when they succeed; the card follows it by itself.
bool _onOpenMenu(const QString &route, const Context<MineState> &ctx) {
    if (Navigator *nav = ctx.env().navigator)
        ctx.spawn([](Navigator *n, QString location) -> QCoro::Task<> {
            auto jump = n->jump(location);
            co_await jump;
        }(nav, route));
    return true;
}

} // namespace

Effect<MineState> buildMineEffect() {
    return Effect<MineState>().on(MineAction::toggleTheme, &_onToggleTheme)
        .on(MineAction::openMenu, &_onOpenMenu);
}
