/*
 * Wraps the service's account endpoints over Api::invokeRequest. Each call builds its
 * RequestOptions and parameters, awaits the request, and reduces the answer map to a small result:
 * a CheckResult, a SessionResult built by sessionResult, or a bool from Api::isResponseOk.
 * withoutSpaces is applied to identifiers before they are sent. Login, registration, reset-code
 * and reset requests use the 11-second connect timeout. Every call except changePassword drops the
 * current token from its headers.
 */
#include "api/AccountCalls.h"

#include "api/Api.h"
#include "common/Tools.h"

namespace AccountCalls {

namespace {

// Connect timeout for the submitting forms, one second longer than the 10000 ms default in
// RequestOptions.
constexpr int kSubmitConnectTimeoutMs = 11000;

// ok needs both a real answer and code 0. The shared bad-response map has no "code", so it yields
// code -1, ok false and an empty globalDataRaw. The raw body is only present because every caller
// sets needReturnRaw.
SessionResult sessionResult(const QVariantMap &result) {
    SessionResult r;
    r.code = Tools::getIntValue(result, {QStringLiteral("code")}, -1);
    r.ok = Api::isResponseOk(result);
    r.message = Tools::getStringValue(result, {QStringLiteral("message")});
    r.globalDataRaw = result.value(QString::fromLatin1(Api::rawResponseKey)).toString();
    return r;
}

} // namespace

// QChar::isSpace matches tabs, newlines and non-breaking spaces as well as plain spaces, so " a
// b\t" becomes "ab". The reserve call sizes the output once for the longest possible result.
QString withoutSpaces(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            out.append(c);
    return out;
}

// Two scenes share one endpoint and differ only in the "scene" text sent. A scene other than
// registerOrLogin is sent as "FORGET_PASSWORD".
QCoro::Task<CheckResult> checkIsRegistered(Api &api, QString identifier, Scene scene) {
    RequestOptions options;
    options.headerRemoveToken = true;
    options.params = QVariantMap{
        {QStringLiteral("email"), withoutSpaces(identifier)},
        {QStringLiteral("scene"), scene == Scene::registerOrLogin ? QStringLiteral("REGISTER_OR_LOGIN")
                                                                  : QStringLiteral("FORGET_PASSWORD")},
    };
    const QVariantMap result = co_await api.invokeRequest(
        QStringLiteral("POST"), QStringLiteral("/user/account/check-is-registed"), options);
    // A refused or failed request yields the default CheckResult: ok false, not registered, no
    // invite code.
    if (!Api::isResponseOk(result))
        co_return CheckResult{};
    // Only a JSON boolean true counts as registered. A string "true" or a number 1 has another
    // meta type and gives false.
    const QVariant registered = Tools::getValue(result, {QStringLiteral("data"), QStringLiteral("is_registed")});
    co_return CheckResult{
        .ok = true,
        .isRegistered = registered.metaType().id() == QMetaType::Bool && registered.toBool(),
        .parsedInviteCode =
            Tools::getStringValue(result, {QStringLiteral("data"), QStringLiteral("parsed_invite_code")}),
    };
}

// ignoreOkMessage hides the message of a code-0 answer, but a non-zero code's message is still
// toasted by Api.
QCoro::Task<SessionResult> logInOrRegister(Api &api, bool logIn, Credentials credentials) {
    RequestOptions options;
    options.ignoreOkMessage = true;
    options.needReturnRaw = true;
    options.connectTimeout = kSubmitConnectTimeoutMs;
    options.headerRemoveToken = true;
    QVariantMap params{
        {QStringLiteral("email"), withoutSpaces(credentials.identifier)},
        {QStringLiteral("password"), credentials.password},
        {QStringLiteral("invite_code"), credentials.inviteCode},
    };
    // device_id is added only in bind mode; otherwise the key is absent, not empty.
    if (credentials.bindDeviceId)
        params.insert(QStringLiteral("device_id"), *credentials.bindDeviceId);
    options.params = params;
    const QVariantMap result = co_await api.invokeRequest(
        QStringLiteral("POST"),
        logIn ? QStringLiteral("/user/account/login") : QStringLiteral("/user/account/regist"), options);
    co_return sessionResult(result);
}

// The result is true only for a real answer whose code is 0.
QCoro::Task<bool> fetchResetCode(Api &api, QString identifier) {
    RequestOptions options;
    options.headerRemoveToken = true;
    options.needReturnRaw = true;
    options.connectTimeout = kSubmitConnectTimeoutMs;
    options.params = QVariantMap{{QStringLiteral("email"), withoutSpaces(identifier)},
                                 {QStringLiteral("scene"), QStringLiteral("RESET_PASSWORD")}};
    const QVariantMap result = co_await api.invokeRequest(
        QStringLiteral("POST"), QStringLiteral("/user/account/fetch-email-code"), options);
    co_return Api::isResponseOk(result);
}

QCoro::Task<SessionResult> resetPassword(Api &api, QString identifier, QString code, QString newPassword) {
    RequestOptions options;
    options.headerRemoveToken = true;
    options.needReturnRaw = true;
    options.connectTimeout = kSubmitConnectTimeoutMs;
    // The code and the new password are stripped of white space here too, unlike logInOrRegister,
    // which sends the password as typed.
    options.params = QVariantMap{{QStringLiteral("email"), withoutSpaces(identifier)},
                                 {QStringLiteral("code"), withoutSpaces(code)},
                                 {QStringLiteral("password_new"), withoutSpaces(newPassword)}};
    const QVariantMap result = co_await api.invokeRequest(
        QStringLiteral("POST"), QStringLiteral("/user/account/reset-password"), options);
    co_return sessionResult(result);
}

// Keeps the current token and the default connect timeout. Requests are encrypted by default, so
// the boolean goes inside the sealed JSON as true or false.
QCoro::Task<SessionResult> changePassword(Api &api, QString oldPassword, QString newPassword,
                                          bool unbindOtherDevices) {
    RequestOptions options;
    options.ignoreOkMessage = true;
    options.needReturnRaw = true;
    options.params = QVariantMap{{QStringLiteral("password_old"), oldPassword},
                                 {QStringLiteral("password_new"), newPassword},
                                 {QStringLiteral("unbind_other_device"), unbindOtherDevices}};
    const QVariantMap result = co_await api.invokeRequest(
        QStringLiteral("POST"), QStringLiteral("/user/account/change-password"), options);
    co_return sessionResult(result);
}

} // namespace AccountCalls
