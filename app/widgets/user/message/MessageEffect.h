#pragma once

#include "MessageState.h"
#include "framework/Effect.h"

Effect<MessageState> buildMessageEffect();

/// The user setting that keeps the unread filter across runs.
inline constexpr const char *messageFilterSetting = "userMessageFilterOnlyShowUnread";
