/*
 * Builds the paying page in one of two ways: from a parameter map plus a host handed over by its
 * opener, or from route parameters, in which case the page creates and fills its own host. Either
 * way the state comes from PayingLogic::initState with the host attached. PayingStore exposes that
 * state to the views and turns their taps into paying actions; its QR text passes through the
 * web-address check first.
 */
#include "ProductPayingPage.h"

#include "PayingAction.h"
#include "PayingEffect.h"
#include "PayingLogic.h"
#include "PayingReducer.h"
#include "common/Env.h"
#include "common/Logger.h"
#include "platform/UiServices.h"
#include "routers/Navigator.h"
#include "widgets/store/product_home/StoreDialogs.h"

namespace {

// Logs only the order number and window, then builds the state from initState and attaches the
// given host to it.
PayingState initial(const QVariantMap &params, std::shared_ptr<PayingHost> host) {
    // The payment address may carry the provider's token: the trace names the order only.
    Logger::of(QStringLiteral("/product/paying/state"))
        .log(QStringLiteral("initState, 参数: {\"order_number\":\"") + params.value("order_number").toString() +
             QStringLiteral("\", \"pay_in_minutes\":") + params.value("pay_in_minutes").toString() + '}');
    PayingState s = PayingLogic::initState(params);
    s.host = std::move(host);
    return s;
}

// Copies exactly the five keys initState reads, taking the first route value of each; a missing
// key still gets an entry holding whatever firstParam returns.
QVariantMap fromRoute(const RouteParams &params) {
    QVariantMap map;
    for (const char *key : {"order_number", "pay_in_minutes", "jump_target", "qrcode_target", "qr_embed_name"})
        map.insert(QString::fromLatin1(key), firstParam(params, QString::fromLatin1(key)));
    return map;
}

} // namespace

ProductPayingPage::ProductPayingPage(const Env &env, const QVariantMap &params, std::shared_ptr<PayingHost> host)
    : Page<PayingState>(env, initial(params, std::move(host)), buildPayingReducer(), buildPayingEffect()) {}

// The host starts empty and is filled only after delegation; the state shares the same PayingHost
// object, so callbacks set here reach the state that was already built.
ProductPayingPage::ProductPayingPage(const Env &env, const RouteParams &params)
    : ProductPayingPage(env, fromRoute(params), std::make_shared<PayingHost>()) {
    // Its own host: on top when nothing covers it, the success dialog closes it.
    PayingHost &host = *state().host;
    // The lambdas keep a pointer to the environment, so the environment must outlive the page.
    const Env *e = &env;
    const Context<PayingState> ctx = context();
    // With no navigator this is never on top; with no dialog service, only the navigator's check
    // counts.
    host.onTop = [this, e] { return e->navigator && e->navigator->isTop(this) && (!e->dialogs || e->dialogs->openCount() == 0); };
    host.refresh = [ctx, e] { ctx.spawn(StoreDialogs::refreshAfterPayment(*e)); };
    host.question = [ctx, e] { ctx.spawn(StoreDialogs::paymentExplain(*e, true)); };
    // The coroutine lambda takes context, environment and message as parameters rather than
    // captures, because captures would not outlive the lambda object once the coroutine suspends;
    // it goes back only if the page is still alive and the dialog answered true.
    host.paid = [ctx, e](QString message) {
        ctx.spawn([](Context<PayingState> c, const Env *env, QString text) -> QCoro::Task<> {
            auto dialog = StoreDialogs::paid(*env, text, true);
            const bool back = co_await dialog;
            if (c.alive() && back && env->navigator)
                env->navigator->back();
        }(ctx, e, message));
    };
}

PayingStore::PayingStore(ProductPayingPage *page)
    : StoreOf(page) {}

// Any text that is not an http or https address with a host yields an empty string, so no code is
// drawn from it.
QString PayingStore::qrText() const {
    return PayingLogic::isWebAddress(state().qrcodeTarget) ? state().qrcodeTarget : QString();
}

QUrl PayingStore::qrMark() const {
    return PayingLogic::qrMark(state().qrEmbedName);
}

// The three invokables only dispatch; the paying effect decides what each one does.
void PayingStore::reopen() {
    dispatch(PayingActionCreator::onReopenPayPageAction());
}

void PayingStore::paymentQuestion() {
    dispatch(PayingActionCreator::onTapPaymentQuestionAction());
}

void PayingStore::back() {
    dispatch(PayingActionCreator::onBackAction());
}
