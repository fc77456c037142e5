#pragma once

#include "framework/Action.h"

enum class InviteAction {
    copyInviteLinkText, // no payload: copy the invitation and show the copied dialog
    copyInviteCode,     // no payload: the code's long-press menu
    openWechat,         // no payload
    openBill,           // no payload: "权益记录"
    posterSaved,        // bool: whether the poster was written where the user chose
    back,
};

struct InviteActionCreator {
    static Action copyInviteLinkText() { return Action(InviteAction::copyInviteLinkText); }
    static Action copyInviteCode() { return Action(InviteAction::copyInviteCode); }
    static Action openWechat() { return Action(InviteAction::openWechat); }
    static Action openBill() { return Action(InviteAction::openBill); }
    static Action posterSaved(bool ok) { return Action(InviteAction::posterSaved, ok); }
    static Action back() { return Action(InviteAction::back); }
};
