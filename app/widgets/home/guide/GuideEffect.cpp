/*
 * Side effects of the guide. Each page change asks Global for a non-forced data refresh. The
 * experience button records that the guide was shown and puts the home scaffold in its place.
 */
#include "GuideEffect.h"

#include "GuideAction.h"
#include "data/Global.h"
#include "common/Logger.h"
#include "routers/Navigator.h"

namespace {

const Logger &effectLog() {
    return Logger::of(QStringLiteral("/home/guide/effect"));
}

// Every page change refreshes the global data (not forced, so the reuse window applies).
void _onSlideToPage(const int &, const Context<GuideState> &ctx) {
    Global *global = ctx.env().global;
    if (!global)
        return;
    // Global is passed as a parameter rather than captured, so the coroutine frame holds its own
    // copy after the lambda object is gone.
    ctx.spawn([](Global *g) -> QCoro::Task<> { co_await g->updateGlobalData(false); }(global));
}

bool _onPressExperience(const Context<GuideState> &ctx) {
    effectLog().log(QStringLiteral("_onPressExperience"));
    if (Global *global = ctx.env().global)
        global->setShowedGuidePage();
    if (Navigator *nav = ctx.env().navigator)
        nav->pushReplacementNamed(QStringLiteral("/home/scaffold"));
    // Consumed here, since the guide reducer has no handler for this action.
    return true;
}

} // namespace

Effect<GuideState> buildGuideEffect() {
    return Effect<GuideState>()
        .on(GuideAction::slideToPage, &_onSlideToPage)
        .on(GuideAction::pressExperience, &_onPressExperience);
}
