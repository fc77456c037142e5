#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

struct Env;

/// Where the node pages lead, and the one move they make: push a page and wait until it closes.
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

} // namespace NodeRoutes
