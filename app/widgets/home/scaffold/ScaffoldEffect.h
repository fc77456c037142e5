/*
 * Declares the builder of the scaffold page's effect, which takes the page it serves.
 */
#pragma once

#include "ScaffoldState.h"
#include "framework/Effect.h"

class HomeScaffoldPage;

Effect<ScaffoldState> buildScaffoldEffect(HomeScaffoldPage *page);
