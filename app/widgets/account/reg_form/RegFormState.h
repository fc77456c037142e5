#pragma once

#include <QString>
#include <optional>

class RegFormFields;

/// The log-in/registration form, shared by the switch and the bind pages. The two tri-state
/// values give the identifier field's four looks: nothing known (both none), checking (checking
/// true), registered (checking false, registered true), new (checking false, registered false).
struct RegFormState {
    bool isSubmittingForm = false;
    bool inBindAccountPage = false;                 // requests carry the device id; "…后绑定"
    std::optional<bool> emailIsRegisted;            // none: no answer yet
    std::optional<bool> isCheckingEmailRegisted;    // true in flight, false done, none reset/failed
    RegFormFields *fields = nullptr; // the three texts, owned by the page (a dead page's state has none)
    bool showPassword = false;
    bool operator==(const RegFormState &) const = default;
};

/// The form's decisions for the view.
namespace RegFormLook {
enum class IdentifierStatus { none, checking, registered, unregistered };
IdentifierStatus identifierStatus(const RegFormState &s);
/// "检查中", "已注册", "未注册" or empty.
QString identifierStatusText(const RegFormState &s);
/// "登录或注册", "登录" or "注册", followed by "后绑定" in bind mode.
QString submitText(const RegFormState &s);
/// The invitation-code field shows only for a new account.
bool showsInviteCode(const RegFormState &s);
/// The identifier is locked while a check or a submission runs.
bool identifierLocked(const RegFormState &s);
/// The button takes presses when neither runs.
bool submitEnabled(const RegFormState &s);
} // namespace RegFormLook
