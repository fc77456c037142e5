/*
 * Declares the user home reducer, which follows the session and counts ended pulls.
 */
#pragma once

#include "UserState.h"
#include "framework/Reducer.h"

Reducer<UserState> buildUserReducer();
