#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class Api;

/// The service's calls about accounts: whether one exists, logging in, registering, the reset
/// code, resetting and changing the password. None of them leaves the current account's token on
/// a request that logs in to another. The service's messages are its toasts (Api).
namespace AccountCalls {

/// Which form asks whether an account exists.
enum class Scene { registerOrLogin, forgetPassword };

/// The account-exists check.
struct CheckResult {
    bool ok = false;
    bool isRegistered = false; // only `true` from the service counts
    QString parsedInviteCode;  // an invitation code the service found for this client, or empty
};
/// POST "/user/account/check-is-registed" with the identifier without spaces.
QCoro::Task<CheckResult> checkIsRegistered(Api &api, QString identifier, Scene scene);

/// An answer that carries a new session: the whole body is the new global data.
struct SessionResult {
    bool ok = false;
    qint64 code = -1; // the envelope's code; -1 when there was none
    QString message;
    QString globalDataRaw;
};

/// The service's code for "this account exists already" on registering.
inline constexpr qint64 alreadyRegisteredCode = 50003;

/// What the login and registration forms send.
struct Credentials {
    QString identifier; // sent without spaces
    QString password;   // as typed
    QString inviteCode; // as typed, possibly empty
    std::optional<QString> bindDeviceId{}; // bind mode: this device's temporary account joins
};
/// POST "/user/account/login" or "/user/account/regist", without the current token.
QCoro::Task<SessionResult> logInOrRegister(Api &api, bool logIn, Credentials credentials);
/// POST "/user/account/fetch-email-code" (scene "RESET_PASSWORD"); true when the service sent it.
QCoro::Task<bool> fetchResetCode(Api &api, QString identifier);
/// POST "/user/account/reset-password"; every value is sent without spaces.
QCoro::Task<SessionResult> resetPassword(Api &api, QString identifier, QString code, QString newPassword);
/// POST "/user/account/change-password" with the current token.
QCoro::Task<SessionResult> changePassword(Api &api, QString oldPassword, QString newPassword,
                                          bool unbindOtherDevices);

/// Every space (and other white space) taken out, as the forms send identifiers.
QString withoutSpaces(const QString &text);

} // namespace AccountCalls
