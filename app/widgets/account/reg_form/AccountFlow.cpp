/*
 * Shared final steps for the account pages once the service answers with a session. carriesSession
 * checks that the raw answer holds data.user_data as a map with a non-empty string token.
 * adoptSession then installs it in the global data, or shows a toast. showSuccess and leavePage
 * are awaited and called in that order by the submit coroutines.
 */
#include "AccountFlow.h"

#include "api/Api.h"
#include "common/Env.h"
#include "common/Tools.h"
#include "data/Global.h"
#include "platform/UiServices.h"
#include "routers/Navigator.h"

namespace AccountFlow {

namespace {
// A session answer must name its account: a user record with a token.
bool carriesSession(const QString &raw) {
    const std::optional<QVariantMap> body = Global::getApiBodyByRaw(raw);
    if (!body || raw.isEmpty())
        return false;
    const QVariant user = Tools::getValue(*body, {QStringLiteral("data"), QStringLiteral("user_data")});
    const QVariant token = user.toMap().value(QStringLiteral("token"));
    // A token that is a number, or an empty string, fails this check.
    return user.metaType().id() == QMetaType::QVariantMap && token.metaType().id() == QMetaType::QString &&
           !token.toString().isEmpty();
}
} // namespace

bool adoptSession(const Env &env, const QString &globalDataRaw) {
    // Thanks to short-circuiting, updateData runs only on a well-formed answer. If updateData
    // itself reports false, the same toast shows.
    if (env.global && carriesSession(globalDataRaw) && env.global->updateData(globalDataRaw))
        return true;
    Tools::showToast(env.toast, QString::fromUtf8(Api::badBodyText));
    return false;
}

QCoro::Task<> showSuccess(const Env &env, QString title, QString body, QString button) {
    // Without a dialog service this completes at once, so a caller awaiting it goes straight on to
    // leave the page.
    if (!env.dialogs)
        co_return;
    DialogSpec spec;
    spec.header = DialogSpec::Header::success;
    spec.entry = DialogSpec::Entry::fromBottom;
    spec.title = std::move(title);
    spec.body = std::move(body);
    spec.buttons = DialogSpec::Buttons::yesNo;
    spec.yesText = std::move(button);
    spec.dismissOnTapOutside = false;
    spec.dismissOnBackKey = false;
    auto opened = env.dialogs->open(spec);
    co_await opened;
}

void leavePage(const Env &env) {
    if (env.navigator)
        env.navigator->back();
}

} // namespace AccountFlow
