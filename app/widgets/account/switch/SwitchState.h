#pragma once

#include "../reg_form/RegFormState.h"
#include "session/Session.h"

/// The switch page ("/user/account/switch") and, in bind mode, the bind page: the form under
/// the slot "regForm", and the session for the tip text under it.
struct SwitchState {
    RegFormState regForm;
    SessionData session;
    bool operator==(const SwitchState &) const = default;
};
