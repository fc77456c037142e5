/*
 * Drives the splash page's one timed step: on init it starts a countdown coroutine that, after the
 * logo time and the wait for global data, replaces the page with the guide or the scaffold. No
 * clock in the environment means no countdown and so no jump.
 */
#include "SplashEffect.h"

#include "common/Clock.h"
#include "data/Global.h"
#include "common/Logger.h"
#include "routers/Navigator.h"

namespace {

const Logger &log() {
    return Logger::of(QStringLiteral("/home/splash/effect"));
}

// The countdown jump: the logo for at least 1.5 s, then on as soon as the first global data
// answered, but never past 4 s.
QCoro::Task<> _countdownJump(Context<SplashState> ctx) {
    const Env &env = ctx.env();
    int logoTicks = SplashTiming::logoTicks;
    int waitingTicks = SplashTiming::waitingTicks;
    for (;;) {
        co_await env.clock->sleep(SplashTiming::tickMs);
        if (!ctx.alive())
            co_return;
        // Trace with the shown timing: the ticks at 0.5 s and 1 s spend the logo ticks, the tick
        // at 1.5 s first checks the data, and five more waiting ticks end at 4 s.
        if (logoTicks >= 1) {
            --logoTicks;
            continue;
        }
        const bool loaded = ctx.state().session.globalApiLoaded;
        if (!loaded && waitingTicks > 0) {
            --waitingTicks;
            continue;
        }
        break;
    }
    const bool showGuide = env.global && env.global->shouldShowGuidePage();
    log().log(QStringLiteral("_countdownJump: ") + (showGuide ? "/home/guide" : "/home/scaffold"));
    if (env.navigator)
        env.navigator->pushReplacementNamed(showGuide ? QStringLiteral("/home/guide")
                                                      : QStringLiteral("/home/scaffold"));
}

void _onInitState(const Context<SplashState> &ctx) {
    log().log(QStringLiteral("_onInitState"));
    if (!ctx.env().clock)
        return;
    ctx.spawn(_countdownJump(ctx));
}

} // namespace

Effect<SplashState> buildSplashEffect() {
    return Effect<SplashState>().on(Lifecycle::initState, &_onInitState);
}
