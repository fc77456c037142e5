/*
 * Loads the traffic record when the page starts and on each initRequest. _handleInit starts load
 * only when no request is under way. load raises the requesting flag, awaits the bill call, lowers
 * the flag and, if the call gave an answer, dispatches the days. back goes to the shared user
 * navigation.
 */
#include "FlowRecordsEffect.h"

#include "FlowRecordsAction.h"
#include "common/Env.h"
#include "common/Logger.h"
#include "widgets/user/shared/UserNav.h"

namespace {

using Ctx = Context<FlowRecordsState>;

QCoro::Task<> load(Ctx ctx) {
    Api *api = ctx.env().api;
    if (!api)
        co_return;
    ctx.dispatch(FlowRecordsActionCreator::initRequesting(true));
    auto request = BillCalls::flowRecord(*api);
    const std::optional<BillCalls::FlowRecord> record = co_await request;
    // The page may be gone once the answer arrives; in that case nothing is dispatched, not even
    // the flag reset.
    if (!ctx.alive())
        co_return;
    ctx.dispatch(FlowRecordsActionCreator::initRequesting(false));
    // A failed call, an empty optional, only clears the flag, so the days already shown stay.
    if (record)
        ctx.dispatch(FlowRecordsActionCreator::newDataLoaded(*record));
}

bool _handleInit(const Ctx &ctx) {
    Logger::of(QStringLiteral("/user/flow_records/effect")).log(QStringLiteral("_handleInit"));
    // One request at a time: a second press of the reload button while one runs asks nothing.
    if (!ctx.state().isInitRequesting)
        ctx.spawn(load(ctx));
    return true;
}

} // namespace

Effect<FlowRecordsState> buildFlowRecordsEffect() {
    return Effect<FlowRecordsState>()
        .onAction(Lifecycle::initState,
                  [](const Action &, const Ctx &ctx) {
                      _handleInit(ctx);
                      // Returning false passes initState on to other handlers, whereas initRequest
                      // is consumed by _handleInit's true.
                      return false;
                  })
        .on(FlowRecordsAction::initRequest, &_handleInit)
        .on(FlowRecordsAction::back, &UserNav::back<FlowRecordsState>);
}
