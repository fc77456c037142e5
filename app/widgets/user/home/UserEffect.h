#pragma once

#include "UserState.h"
#include "framework/Effect.h"

#include <QStringList>

Effect<UserState> buildUserEffect();

namespace UserHomeTiming {
/// After a pull, the endpoint list is fetched this much later than the global data.
inline constexpr int endpointFetchDelayMs = 1300;
} // namespace UserHomeTiming

/// Pages after which the user home asks the service for the account again: they may have changed
/// it (an invite reward, a redemption, a bind, a password, another account).
QStringList routesThatRefreshTheAccount();
