#pragma once

#include "framework/Action.h"

#include <QImage>
#include <QUrl>

/// The poster drawn for saving and the file the chooser named for it.
struct PosterFile {
    QUrl chosen;
    QImage image; // null when the poster could not be drawn
};

enum class InviteAction {
    copyInviteLinkText, // no payload: copy the invitation and show the copied dialog
    copyInviteCode,     // no payload: the code's long-press menu
    openWechat,         // no payload
    openBill,           // no payload: "权益记录"
    savePoster,         // PosterFile: write the drawn poster where the user chose
    back,
};

struct InviteActionCreator {
    static Action copyInviteLinkText() { return Action(InviteAction::copyInviteLinkText); }
    static Action copyInviteCode() { return Action(InviteAction::copyInviteCode); }
    static Action openWechat() { return Action(InviteAction::openWechat); }
    static Action openBill() { return Action(InviteAction::openBill); }
    static Action savePoster(const PosterFile &file) { return Action(InviteAction::savePoster, file); }
    static Action back() { return Action(InviteAction::back); }
};
