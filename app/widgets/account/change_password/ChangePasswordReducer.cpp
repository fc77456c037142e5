/*
 * Builds the change-password reducer from pure handlers. Each one takes the current state, flips
 * or sets one member on a copy, and returns the copy. The net-submitting handler also logs the new
 * flag. followSession is handed the session member, which the store reads for the account line and
 * the tip.
 */
#include "ChangePasswordReducer.h"

#include "ChangePasswordAction.h"
#include "common/Logger.h"

namespace {

ChangePasswordState _onToggleOld(const ChangePasswordState &s) {
    ChangePasswordState next = s;
    next.showOldPassword = !s.showOldPassword;
    return next;
}

ChangePasswordState _onToggleNew(const ChangePasswordState &s) {
    ChangePasswordState next = s;
    next.showNewPassword = !s.showNewPassword;
    return next;
}

ChangePasswordState _onToggleUnbind(const ChangePasswordState &s) {
    ChangePasswordState next = s;
    next.isUnbindOthersChecked = !s.isUnbindOthersChecked;
    return next;
}

// The payload is taken by const reference to bool, the type the creator stores.
ChangePasswordState _onNetSubmittingForm(const ChangePasswordState &s, const bool &v) {
    Logger::of(QStringLiteral("/user/account/change_password/reducer"))
        .log(QStringLiteral("_onNetSubmittingForm, 请求中: ") + (v ? QStringLiteral("true") : QStringLiteral("false")));
    ChangePasswordState next = s;
    next.isSubmittingForm = v;
    return next;
}

} // namespace

Reducer<ChangePasswordState> buildChangePasswordReducer() {
    return Reducer<ChangePasswordState>()
        .on(ChangePasswordAction::toggleOldPasswordVisibility, &_onToggleOld)
        .on(ChangePasswordAction::toggleNewPasswordVisibility, &_onToggleNew)
        .on(ChangePasswordAction::toggleUnbindOthersCheck, &_onToggleUnbind)
        .on(ChangePasswordAction::netSubmittingForm, &_onNetSubmittingForm)
        .followSession(&ChangePasswordState::session);
}
