#pragma once

#include "framework/Action.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

struct Env;
class Router;

/// Where the node pages lead, and the two moves they make: push a page and wait until it closes,
/// and tell the home scaffold to redraw afterwards.
namespace NodeRoutes {

inline constexpr const char *home = "/node/home";
inline constexpr const char *settings = "/node/settings";
inline constexpr const char *subscribe = "/node/settings/subscribe";
inline constexpr const char *messages = "/user/message";
inline constexpr const char *bills = "/user/bill";
inline constexpr const char *faqNodes = "/misc/faq?category=2&child=1";
inline constexpr const char *storeFromNodeMore = "/product/home?from=node_more";
inline constexpr const char *storeFromCheckIn = "/product/home?from=check_in";

/// Pushes the page of `location`; completes with its result once it is closed.
QCoro::Task<QVariant> jump(const Env &env, QString location);
/// Pops the top page (the app bar's back arrow).
void back(const Env &env);
/// Registers the node pages in the route table.
void define(Router &router);
/// Sends an action to the home scaffold when it is alive; false when it is not.
bool dispatchToScaffold(const Env &env, const Action &action);

} // namespace NodeRoutes
