#include "MineEffect.h"

#include "MineAction.h"
#include "ui/ThemeManager.h"
#include "common/Env.h"

namespace {

bool _onToggleTheme(const Context<MineState> &ctx) {
    if (ThemeManager *theme = ctx.env().theme)
        theme->toggle();
    return true;
}

} // namespace

Effect<MineState> buildMineEffect() {
    return Effect<MineState>().on(MineAction::toggleTheme, &_onToggleTheme);
}
