/*
 * Shared coroutines for the store's dialogs and the work after a payment. Each dialog is built as
 * a DialogSpec, opened through env.dialogs and awaited for the key of the button pressed. Each
 * function returns at once when the Env service it needs is missing. refreshAfterPayment forces a
 * global-data update and, once it applies, broadcasts redraws to the product home and the
 * scaffold. clearSelectionIfDisconnected drops the stored node when no connection is open.
 */
#include "StoreDialogs.h"

#include "ProductAction.h"
#include "common/Env.h"
#include "common/Tools.h"
#include "data/Global.h"
#include "framework/Broadcaster.h"
#include "platform/UiServices.h"
#include "proxy/ProxyService.h"
#include "routers/Navigator.h"
#include "session/Session.h"
#include "ui/StaticDialog.h"
#include "widgets/home/scaffold/ScaffoldAction.h"

namespace StoreDialogs {

QCoro::Task<> paymentExplain(const Env &env, bool withFeedback) {
    if (!env.dialogs)
        co_return;
    // With no session the body is empty text rather than a failure.
    const QString text = env.session ? Tools::getStringValue(env.session->value().imageTexts,
                                                             {QStringLiteral("payment_explain_text")})
                                     : QString();
    DialogSpec spec;
    spec.header = DialogSpec::Header::none;
    StaticDialog::titleAndBody(spec, QStringLiteral("支付说明"), text, 13);
    StaticDialog::yesNoButton(spec, QStringLiteral("我知道了"), withFeedback ? QStringLiteral("问题反馈") : QString());
    spec.dismissOnTapOutside = true;
    spec.dismissOnBackKey = true;
    auto open = env.dialogs->open(spec);
    const QString key = co_await open;
    // Only the second button (noKey) leads to the feedback page, and only with a navigator. Any
    // other key just ends the dialog.
    if (withFeedback && key == QLatin1String(StaticDialog::noKey) && env.navigator) {
        auto jump = env.navigator->jump(QString::fromLatin1(feedbackRoute));
        co_await jump;
    }
}

QCoro::Task<bool> paid(const Env &env, QString message, bool fromBottom) {
    if (!env.dialogs)
        co_return false;
    DialogSpec spec;
    spec.header = DialogSpec::Header::success;
    StaticDialog::titleAndBody(spec, QStringLiteral("支付成功！"), message);
    StaticDialog::yesNoButton(spec, QStringLiteral("返回"));
    spec.dismissOnTapOutside = true;
    spec.dismissOnBackKey = true;
    spec.entry = fromBottom ? DialogSpec::Entry::fromBottom : DialogSpec::Entry::scale;
    auto open = env.dialogs->open(spec);
    const QString key = co_await open;
    // Any other key, a dismissal included, gives false.
    co_return key == QLatin1String(StaticDialog::yesKey);
}

QCoro::Task<> refreshAfterPayment(const Env &env) {
    if (!env.global)
        co_return;
    // The callback captures the broadcaster pointer rather than env and checks it inside, because
    // the callback may run after this coroutine's frame has been left.
    Broadcaster *broadcaster = env.broadcaster;
    GlobalUpdateOptions options;
    options.needDispatchCheckResult = false;
    options.onUpdated = [broadcaster] {
        if (!broadcaster)
            return;
        broadcaster->broadcast(ProductActionCreator::onUpdateUiAction());
        broadcaster->broadcast(ScaffoldActionCreator::onUpdateUIAction());
    };
    auto update = env.global->updateGlobalData(true, options);
    co_await update;
}

void clearSelectionIfDisconnected(const Env &env) {
    // When a proxy service exists, its own state decides. Otherwise the session's vpnIsOpen flag
    // decides, and with neither the device counts as disconnected.
    const bool connected = env.proxy ? env.proxy->vpnIsOpen() : (env.session && env.session->value().vpnIsOpen);
    if (connected || !env.global)
        return;
    // An empty map replaces the stored selection.
    env.global->setLocal(QStringLiteral("selectedNode"), QVariantMap());
    if (env.broadcaster)
        env.broadcaster->broadcast(ScaffoldActionCreator::onUpdateUIAction());
}

} // namespace StoreDialogs
