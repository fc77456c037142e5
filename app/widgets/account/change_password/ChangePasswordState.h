#pragma once

#include "session/Session.h"

#include <QString>

class ChangePasswordFields;

/// "密码修改" ("/user/account/change-password"): the old and the new password, and whether the
/// account's other devices are unbound with the change.
struct ChangePasswordState {
    ChangePasswordFields *fields = nullptr; // owned by the page
    bool showOldPassword = false;
    bool showNewPassword = false;
    bool isUnbindOthersChecked = true;
    bool isSubmittingForm = false;
    SessionData session;
    bool operator==(const ChangePasswordState &) const = default;
};
