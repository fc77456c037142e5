/*
 * Declares the builder of the change-password page's state reducer.
 */
#pragma once

#include "ChangePasswordState.h"
#include "framework/Reducer.h"

Reducer<ChangePasswordState> buildChangePasswordReducer();
