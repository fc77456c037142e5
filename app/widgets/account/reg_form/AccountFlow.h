#pragma once

#include <QCoro/QCoroTask>
#include <QString>

struct Env;

/// The steps the account pages share once the service has answered with a new session.
namespace AccountFlow {

/// Makes the answer's global data the current one (user record, token), so every page follows
/// the new account. False, with the service's "bad body" toast, when the answer holds none.
bool adoptSession(const Env &env, const QString &globalDataRaw);

/// The success dialog: `title` over `body`, one button `button`; neither a tap outside nor the
/// back key closes it. Completes when the button is pressed.
QCoro::Task<> showSuccess(const Env &env, QString title, QString body, QString button);

/// Pops the page the account form is on.
void leavePage(const Env &env);

} // namespace AccountFlow
