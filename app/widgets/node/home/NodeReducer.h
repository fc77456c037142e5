/*
 * Declares the one entry point that assembles the node home page's reducer.
 */
#pragma once

#include "NodeState.h"
#include "framework/Reducer.h"

Reducer<NodeState> buildNodeReducer();
