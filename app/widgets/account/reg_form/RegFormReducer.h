/*
 * Declares the builder of the shared log-in/registration form's reducer.
 */
#pragma once

#include "RegFormState.h"
#include "framework/Reducer.h"

Reducer<RegFormState> buildRegFormReducer();
