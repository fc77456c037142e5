#pragma once

#include "widgets/user/shared/PagedList.h"
#include "framework/Context.h"
#include "framework/Reducer.h"

#include <QCoro/QCoroTask>
#include <functional>

/// Loading a paged list from a page's effect, and the list's reducer as a component.
namespace PagedLoad {

/// Asks the service for the page that starts at `offset`; none when it was refused.
using Fetch = std::function<QCoro::Task<std::optional<ListPage>>(int offset)>;

/// Loads the first page; an answer that arrives after a newer first-page request is dropped.
template <class S, class Row> QCoro::Task<> first(Context<S> ctx, PagedList<Row> S::*member, Fetch fetch) {
    const int generation = (ctx.state().*member).generation + 1;
    ctx.dispatch(PagedListActionCreator::initRequesting(generation));
    auto request = fetch(0);
    std::optional<ListPage> page = co_await request;
    if (!ctx.alive())
        co_return;
    ctx.dispatch(PagedListActionCreator::firstPageLoaded(PageLoad{generation, std::move(page)}));
}

/// Loads the next page unless one is loading, none remain or the first page is being reloaded.
template <class S, class Row> QCoro::Task<> more(Context<S> ctx, PagedList<Row> S::*member, Fetch fetch) {
    const PagedList<Row> list = ctx.state().*member;
    if (list.isLoadingMore || list.noMoreData || list.isInitRequesting)
        co_return;
    ctx.dispatch(PagedListActionCreator::loadingMore(true));
    auto request = fetch(list.nextOffset());
    std::optional<ListPage> page = co_await request;
    if (!ctx.alive())
        co_return;
    // The reducer clears the loading flag; an answer dropped as stale leaves it to the newer
    // first-page request, which has cleared it already.
    ctx.dispatch(PagedListActionCreator::morePageLoaded(PageLoad{list.generation, std::move(page)}));
}

template <class Row> Reducer<PagedList<Row>> reducer() {
    return Reducer<PagedList<Row>>()
        .on(PagedListAction::initRequesting, &Paging::initRequesting<Row>)
        .on(PagedListAction::firstPageLoaded, &Paging::firstPageLoaded<Row>)
        .on(PagedListAction::loadingMore, &Paging::loadingMore<Row>)
        .on(PagedListAction::morePageLoaded, &Paging::morePageLoaded<Row>)
        .on(PagedListAction::toggleDetail, &Paging::toggleDetail<Row>);
}

/// The footer's status for the UI kit's ListFooter: 0 idle, 2 loading, 4 no more; -1 hidden.
template <class Row> int footerStatus(const PagedList<Row> &s) {
    if (s.items.isEmpty())
        return -1;
    return s.noMoreData ? 4 : s.isLoadingMore ? 2 : 0;
}

/// What the list area shows: "loading" while the first page is asked for an empty list, "empty"
/// with the reload button, or "list".
template <class Row> QString body(const PagedList<Row> &s) {
    if (!s.items.isEmpty())
        return QStringLiteral("list");
    return s.isInitRequesting ? QStringLiteral("loading") : QStringLiteral("empty");
}

} // namespace PagedLoad
