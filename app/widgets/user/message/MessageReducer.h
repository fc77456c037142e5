#pragma once

#include "MessageState.h"
#include "framework/Reducer.h"

Reducer<MessageState> buildMessageReducer();

namespace MessageReducer {
MessageState setOnlyShowUnread(const MessageState &s, const bool &on);
/// The message is read: its dot goes; under the unread filter it no longer counts in the
/// service's list, so the next page starts one row earlier.
MessageState setUiRead(const MessageState &s, const qint64 &messageId);
MessageState setAllReadButtonEnabled(const MessageState &s, const bool &on);
MessageState changeUnreadMessageCount(const MessageState &s, const qint64 &count);
/// A loaded page carries the service's unread count.
MessageState pageLoaded(const MessageState &s, const PageLoad &load);
} // namespace MessageReducer
