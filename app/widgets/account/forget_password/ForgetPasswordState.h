#pragma once

#include "session/Session.h"

#include <QString>
#include <QString>
#include <optional>

class ForgetPasswordFields;

/// The password reset ("/user/account/forget-password"): request a code, then set a new password
/// with it. The answer is a session for the reset account.
struct ForgetPasswordState {
    std::optional<bool> emailIsRegisted;         // as in the log-in form
    std::optional<bool> isCheckingEmailRegisted; // as in the log-in form
    QString submitBtnText = QStringLiteral("重置密码");
    int submitStep = 0; // 1 once a code was sent: the identifier is locked
    ForgetPasswordFields *fields = nullptr; // owned by the page
    int fetchingVerifyCodeCountDown = 0; // seconds until another code may be asked for
    bool showNewPassword = false;
    bool isSubmittingForm = false; // a code request or the reset runs
    int uiRevision = 0;            // onUiUpdate: the button's state is read again
    SessionData session;
    bool operator==(const ForgetPasswordState &) const = default;
};
