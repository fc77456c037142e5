#pragma once

#include "FaqState.h"
#include "framework/Reducer.h"

#include <QVariantList>

/// The page as it opens: at most ten groups of `faqGroups` (faq_group_list); the tab `category`
/// (clamped to the last group) with its question `child` (clamped to the last one) unfolded, and
/// the first question of every other group unfolded. Records that are not maps are left out.
FaqState initialFaqState(const QVariantList &faqGroups, int category, int child);

Reducer<FaqState> buildFaqReducer();
