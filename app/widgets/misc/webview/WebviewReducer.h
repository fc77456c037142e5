/*
 * Declares the reducer builder that MiscWebviewPage is constructed with.
 */
#pragma once

#include "WebviewState.h"
#include "framework/Reducer.h"

Reducer<WebviewState> buildWebviewReducer();
