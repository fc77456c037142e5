#pragma once

#include "../NodeState.h"
#include "framework/Effect.h"

/// The daily check-in: the explanation dialog, the request, the result dialog and the data update.
Effect<NodeState> buildDailyCheckInEffect();

namespace DailyCheckIn {
inline constexpr const char *explanation = "签到有概率获得时长或流量，每天只能签到一次。北京时间0点后可以重新签到。";
/// The entry's colour: orange once checked in today, green before.
QString entryColor(bool isCheckedIn);
} // namespace DailyCheckIn
