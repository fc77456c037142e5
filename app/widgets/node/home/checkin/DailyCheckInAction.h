#pragma once

#include "framework/Action.h"

/// The daily check-in entry under the last node group: pressing it opens the explanation,
/// confirming sends the check-in.
enum class DailyCheckInAction { pressDailyCheckIn, pressCheckingIn };

struct DailyCheckInActionCreator {
    static Action pressDailyCheckIn() { return Action(DailyCheckInAction::pressDailyCheckIn); }
    static Action pressCheckingIn() { return Action(DailyCheckInAction::pressCheckingIn); }
};
