#pragma once

#include "framework/Context.h"
#include "routers/Navigator.h"

#include <QCoro/QCoroTask>

/// Moving between the user pages.
namespace UserNav {

/// The app bar's arrow: back to the page below.
template <class S> bool back(const Context<S> &ctx) {
    if (Navigator *nav = ctx.env().navigator)
        nav->back();
    return true;
}

/// Opens `location` over the page; completes when that page is closed.
inline QCoro::Task<> open(Navigator *nav, QString location) {
    if (!nav)
        co_return;
    auto jump = nav->jump(location);
    co_await jump;
}

} // namespace UserNav
