#pragma once

#include "SubscribeState.h"
#include "framework/Effect.h"

/// The subscription page's effects: copy a link, import into a client, open a tutorial, go back.
Effect<SubscribeState> buildSubscribeEffect();
