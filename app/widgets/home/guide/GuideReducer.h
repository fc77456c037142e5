/*
 * Declares the guide page's reducer builder, which also follows the session.
 */
#pragma once

#include "GuideState.h"
#include "framework/Reducer.h"

Reducer<GuideState> buildGuideReducer();
