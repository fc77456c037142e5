#pragma once

#include "framework/Action.h"

enum class MessageAction {
    setOnlyShowUnread,        // bool: the header switch; reloads and is remembered
    setRead,                  // int: the pressed row; marks its message read on the service
    setUiRead,                // qint64: the message id the service marked read
    setAllRead,               // no payload: confirm, then mark every message read
    setAllReadButtonEnabled,  // bool
    changeUnreadMessageCount, // qint64
    copyContent,              // int: the row whose full text is copied
    back,                     // no payload: the app bar's arrow
};

struct MessageActionCreator {
    static Action setOnlyShowUnread(bool on) { return Action(MessageAction::setOnlyShowUnread, on); }
    static Action setRead(int index) { return Action(MessageAction::setRead, index); }
    static Action setUiRead(qint64 messageId) { return Action(MessageAction::setUiRead, messageId); }
    static Action setAllRead() { return Action(MessageAction::setAllRead); }
    static Action setAllReadButtonEnabled(bool on) { return Action(MessageAction::setAllReadButtonEnabled, on); }
    static Action changeUnreadMessageCount(qint64 count) {
        return Action(MessageAction::changeUnreadMessageCount, count);
    }
    static Action copyContent(int index) { return Action(MessageAction::copyContent, index); }
    static Action back() { return Action(MessageAction::back); }
};
