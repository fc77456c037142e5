#pragma once

#include "SubscribeState.h"
#include "framework/Reducer.h"

/// The client table follows the session's user (link, invite code) and page links.
Reducer<SubscribeState> buildSubscribeReducer();
