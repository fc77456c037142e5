/*
 * Declares the factory that builds the not-found page's effect.
 */
#pragma once

#include "NotFoundState.h"
#include "framework/Effect.h"

Effect<NotFoundState> buildNotFoundEffect();
