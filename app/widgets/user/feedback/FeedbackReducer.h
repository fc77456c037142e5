#pragma once

#include "FeedbackState.h"
#include "framework/Reducer.h"
#include "routers/Router.h"

Reducer<FeedbackState> buildFeedbackReducer();

/// The form as a visit opens it: the service's types after "_init", the type the route names
/// when the service lists it, the last e-mail the service accepted.
FeedbackState initialFeedbackState(const SessionData &session, const RouteParams &params);
