/*
 * Wires the bill list's actions to work. Opening the page and initRequest both load the first
 * page, loadMore appends the next, and both go through PagedLoad with a fetcher that asks
 * BillCalls for the page at an offset. The other two actions navigate: one to the flow records,
 * one back.
 */
#include "BillEffect.h"

#include "BillAction.h"
#include "api/BillCalls.h"
#include "common/Env.h"
#include "common/Logger.h"
#include "widgets/user/shared/UserNav.h"
#include "widgets/user/shared/PagedLoad.h"

namespace {

using Ctx = Context<BillListState>;

// With no Api in the environment, this yields no page instead of sending a request.
QCoro::Task<std::optional<ListPage>> fetchPage(Api *api, int offset) {
    if (!api)
        co_return std::nullopt;
    auto request = BillCalls::list(*api, offset);
    co_return co_await request;
}

// Only the Api pointer is captured, so the fetcher does not hold on to the context it was built
// from.
PagedLoad::Fetch fetcher(const Ctx &ctx) {
    Api *api = ctx.env().api;
    return [api](int offset) { return fetchPage(api, offset); };
}

// Starts a first-page load on BillListState::list; each call starts a fresh one.
bool _handleInit(const Ctx &ctx) {
    Logger::of(QStringLiteral("/user/bill/effect")).log(QStringLiteral("_handleInit"));
    ctx.spawn(PagedLoad::first(ctx, &BillListState::list, fetcher(ctx)));
    return true;
}

bool _handleLoadMore(const Ctx &ctx) {
    ctx.spawn(PagedLoad::more(ctx, &BillListState::list, fetcher(ctx)));
    return true;
}

bool _onOpenFlowRecords(const Ctx &ctx) {
    ctx.spawn(UserNav::open(ctx.env().navigator, QStringLiteral("/user/flow-records")));
    return true;
}

} // namespace

// The page's opening and an explicit initRequest run the same first-page load, so a reload behaves
// like opening the page again.
Effect<BillListState> buildBillEffect() {
    return Effect<BillListState>()
        .onAction(Lifecycle::initState,
                  [](const Action &, const Ctx &ctx) {
                      // Unlike the other handlers, this one returns false after starting the load.
                      _handleInit(ctx);
                      return false;
                  })
        .on(PagedListAction::initRequest, &_handleInit)
        .on(PagedListAction::loadMore, &_handleLoadMore)
        .on(BillListAction::openFlowRecords, &_onOpenFlowRecords)
        .on(BillListAction::back, &UserNav::back<BillListState>);
}
