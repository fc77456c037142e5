/*
 * Declares the builder of the splash page's reducer.
 */
#pragma once

#include "SplashState.h"
#include "framework/Reducer.h"

Reducer<SplashState> buildSplashReducer();
