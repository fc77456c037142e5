/*
 * Declares the effect builder that the bill page is constructed with.
 */
#pragma once

#include "BillState.h"
#include "framework/Effect.h"

Effect<BillListState> buildBillEffect();
