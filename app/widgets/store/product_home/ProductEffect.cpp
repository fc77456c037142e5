/*
 * Runs the product home's side effects: logging on open, pulling fresh global data, buying, and
 * opening dialogs and routes. A buy tap spawns buy, which creates an order and then shows one of
 * two dialogs. A balance purchase gets the success dialog and a refresh. Any other order gets the
 * paying dialog, whose body is a ProductPayingPage with a host built here; outside QR mode, the
 * payment address also goes to the browser. Each coroutine runs on the page context through spawn
 * and checks alive() after awaiting anything that can outlive the page.
 */
#include "ProductEffect.h"

#include "ProductAction.h"
#include "ProductLogic.h"
#include "StoreDialogs.h"
#include "api/StoreCalls.h"
#include "common/Env.h"
#include "common/Logger.h"
#include "common/Tools.h"
#include "data/Global.h"
#include "platform/SystemServices.h"
#include "platform/UiServices.h"
#include "routers/Navigator.h"
#include "ui/StaticDialog.h"
#include "widgets/store/paying/PayingLogic.h"
#include "widgets/store/paying/ProductPayingPage.h"

#include <QPointer>

namespace {

using Ctx = Context<ProductState>;

const Logger &log() {
    return Logger::of(QStringLiteral("/product/home/effect"));
}

// Only logs where the store was opened from and why; it returns false, while the tap handlers
// below return true.
bool _onInitState(const Ctx &ctx) {
    const ProductState s = ctx.state();
    log().log(QStringLiteral("打开商品页, from: ") + s.from + QStringLiteral(", reason_type: ") + s.reasonType);
    return false;
}

// Wraps updateGlobalData so it can be spawned on the page context; nothing is done with its
// result.
QCoro::Task<> refresh(Global *global) {
    auto update = global->updateGlobalData(true);
    co_await update;
}

// The indicator closes at once (the reducer), without waiting for the new data.
bool _onPullToRefresh(const Ctx &ctx) {
    log().log(QStringLiteral("_onPullToRefreshAction"));
    // Without a global nothing is fetched, yet the handler still returns false.
    if (Global *global = ctx.env().global)
        ctx.spawn(refresh(global));
    return false;
}

// "支付成功！": its "返回" closes the dialog and then the store.
QCoro::Task<> paidDialog(Ctx ctx, QString message, bool fromBottom) {
    // alive() is checked after the await because the page may be disposed while the dialog is
    // open.
    const Env &env = ctx.env();
    auto dialog = StoreDialogs::paid(env, message, fromBottom);
    const bool back = co_await dialog;
    if (ctx.alive() && back && env.navigator)
        env.navigator->back();
}

// The paying dialog: the paying page as its body, followed until the dialog closes, which
// disposes the page (and with it every pending query).
QCoro::Task<> showPayingPage(Ctx ctx, QVariantMap params) {
    const Env *env = &ctx.env();
    // Shared with onTop, and set to the open count read right after open() is called; until then
    // it is 0. If that count reads 2, onTop holds only while exactly two dialogs are open and the
    // top route is /product/home.
    auto depth = std::make_shared<qsizetype>(0);
    auto host = std::make_shared<PayingHost>();
    // env->dialogs is dereferenced without a check; buy spawns this coroutine only when dialogs
    // exist.
    host->onTop = [env, depth] {
        return env->dialogs->openCount() == *depth && env->navigator &&
               env->navigator->topPath() == QLatin1String("/product/home");
    };
    host->refresh = [ctx, env] { ctx.spawn(StoreDialogs::refreshAfterPayment(*env)); };
    host->question = [ctx, env] { ctx.spawn(StoreDialogs::paymentExplain(*env, true)); };
    // Closes the top dialog first, then spawns the success dialog from the bottom with the page's
    // message.
    host->paid = [ctx, env](QString message) {
        env->dialogs->closeTop();
        ctx.spawn(paidDialog(ctx, message, true));
    };
    // A QPointer, so the check after the dialog closes can see whether the page was already
    // deleted; the store is handed to the body as a plain QObject.
    QPointer<ProductPayingPage> page = new ProductPayingPage(*env, params, host);
    auto *store = new PayingStore(page.data());
    page->start();

    DialogSpec spec;
    spec.header = DialogSpec::Header::custom;
    spec.headerIcon = QStringLiteral("schedule");
    spec.bodyComponent = QUrl(QStringLiteral("qrc:/Pomarel/Store/PayingBody.qml"));
    spec.bodyProperties = {{QStringLiteral("store"), QVariant::fromValue<QObject *>(store)}};
    spec.buttons = DialogSpec::Buttons::none; // the body's own: "关闭" and "支付遇到问题"
    // Neither a tap outside nor the back key closes it, so leaving takes the body's own buttons or
    // a closeTop call.
    spec.dismissOnTapOutside = false;
    spec.dismissOnBackKey = false;
    spec.entry = DialogSpec::Entry::fromBottom;
    auto open = env->dialogs->open(spec);
    *depth = env->dialogs->openCount();
    co_await open;
    // deleteLater defers deletion to the event loop, so code still running for the page on the
    // stack is not cut off.
    if (page) {
        page->dispose();
        page->deleteLater();
    }
}

} // namespace

// For example, IN_APP_WEB_URL shows a toast and is treated as OUT_APP_WEB_URL; any other type is
// logged and nothing opens.
QCoro::Task<> openPaymentPage(const Env &env, QString jumpType, QString jumpTarget) {
    if (jumpType == QLatin1String("IN_APP_WEB_URL")) {
        Tools::showToast(env.toast, QStringLiteral("将通过系统默认浏览器打开支付链接.."));
        jumpType = QStringLiteral("OUT_APP_WEB_URL");
    }
    if (jumpType != QLatin1String("OUT_APP_WEB_URL")) {
        log().log(QStringLiteral("不支持的支付跳转类型: ") + jumpType);
        co_return;
    }
    // Only web addresses reach the browser: the address comes from the network.
    bool opened = false;
    UrlOpener *opener = env.platform.urlOpener;
    // With no opener or a non-web address, opened stays false and the failure toast shows the
    // address.
    if (opener && PayingLogic::isWebAddress(jumpTarget)) {
        auto open = opener->open(jumpTarget);
        opened = co_await open;
    }
    if (!opened)
        Tools::showToast(env.toast, QStringLiteral("支付链接唤起失败: ") + jumpTarget);
}

namespace {

QCoro::Task<> buy(Ctx ctx) {
    const Env &env = ctx.env();
    // The product and payment ids come from a snapshot taken before the call, so selections
    // changed during the call do not alter this order.
    const ProductState s = ctx.state();
    const QVariant productId = ProductLogic::product(s).value(QStringLiteral("product_id"));
    const QVariant methodId = ProductLogic::payment(s).value(QStringLiteral("payment_method_id"));
    // isBuying is set before the request; _onTapBuyButton ignores taps while it is true.
    ctx.dispatch(ProductActionCreator::onNetIsBuyingAction(true));
    auto call = StoreCalls::createOrder(*env.api, productId, methodId);
    const StoreCalls::OrderResult order = co_await call;
    // If the page died during the call nothing else runs, including resetting isBuying.
    if (!ctx.alive())
        co_return;
    ctx.dispatch(ProductActionCreator::onNetIsBuyingAction(false));
    // A purchase paid from the balance needs no paying dialog: refresh the data and show success,
    // with the dialog not from the bottom.
    if (order.balanceBought) {
        ctx.spawn(StoreDialogs::refreshAfterPayment(env));
        ctx.spawn(paidDialog(ctx, order.message, false));
        co_return;
    }
    // A failed order stops here with isBuying already reset.
    if (!order.ok)
        co_return;
    if (order.orderNumber.isEmpty()) {
        Tools::showToast(env.toast, QStringLiteral("创建订单失败，订单号为空"));
        co_return;
    }
    // In QR mode the jump target becomes the code's text and the browser is not opened; otherwise
    // qrcode_target is empty, the dialog shows the waiting hint, and the browser gets the address.
    const bool qrMode = order.forceMobile;
    if (env.dialogs)
        ctx.spawn(showPayingPage(ctx, QVariantMap{
                                          {QStringLiteral("order_number"), order.orderNumber},
                                          {QStringLiteral("pay_in_minutes"), order.payInMinutes},
                                          {QStringLiteral("jump_target"), order.jumpTarget},
                                          {QStringLiteral("qrcode_target"), qrMode ? order.jumpTarget : QString()},
                                          {QStringLiteral("qr_embed_name"), order.qrEmbedName},
                                      }));
    // This runs even without a dialog service, so outside QR mode the browser still opens when no
    // paying dialog can be shown.
    if (!qrMode)
        ctx.spawn(openPaymentPage(env, order.jumpType, order.jumpTarget));
}

// Returns true whether or not a purchase starts; a tap during a purchase, when canBuy fails, or
// with no api does nothing.
bool _onTapBuyButton(const Ctx &ctx) {
    const ProductState s = ctx.state();
    if (s.isBuying || !ProductLogic::canBuy(s) || !ctx.env().api)
        return true;
    ctx.spawn(buy(ctx));
    return true;
}

bool _onTapPaymentQuestion(const bool &withFeedback, const Ctx &ctx) {
    ctx.spawn(StoreDialogs::paymentExplain(ctx.env(), withFeedback));
    return true;
}

// env.dialogs is dereferenced unchecked; _onTapPrivilegeIcon spawns this only when dialogs exist.
QCoro::Task<> privilegeDialog(const Env &env, QVariantMap privilege) {
    DialogSpec spec;
    spec.header = DialogSpec::Header::none;
    StaticDialog::titleAndBody(spec, Tools::getStringValue(privilege, {QStringLiteral("name")}),
                               Tools::getStringValue(privilege, {QStringLiteral("description")}));
    StaticDialog::yesNoButton(spec, QStringLiteral("我知道了"));
    spec.dismissOnTapOutside = true;
    spec.dismissOnBackKey = true;
    spec.entry = DialogSpec::Entry::fromTop;
    auto open = env.dialogs->open(spec);
    co_await open;
}

// The privilege record arrives whole from the row's "record" entry, and its name and description
// fill the dialog.
bool _onTapPrivilegeIcon(const QVariantMap &privilege, const Ctx &ctx) {
    if (ctx.env().dialogs)
        ctx.spawn(privilegeDialog(ctx.env(), privilege));
    return true;
}

QCoro::Task<> jumpTo(Navigator *nav, QString location) {
    auto jump = nav->jump(location);
    co_await jump;
}

bool _onOpenCompare(const Ctx &ctx) {
    if (Navigator *nav = ctx.env().navigator)
        ctx.spawn(jumpTo(nav, QStringLiteral("/product/compare")));
    return true;
}

// Goes back at once, without a coroutine, unlike openCompare's jump.
bool _onBack(const Ctx &ctx) {
    if (Navigator *nav = ctx.env().navigator)
        nav->back();
    return true;
}

} // namespace

// Registers the initState lifecycle handler and six action handlers; selectTab, selectProduct,
// selectPayment, updateUi and netIsBuying get no effect here.
Effect<ProductState> buildProductEffect() {
    return Effect<ProductState>()
        .on(Lifecycle::initState, &_onInitState)
        .on(ProductAction::pullToRefresh, &_onPullToRefresh)
        .on(ProductAction::tapBuyButton, &_onTapBuyButton)
        .on(ProductAction::tapPaymentQuestion, &_onTapPaymentQuestion)
        .on(ProductAction::tapPrivilegeIcon, &_onTapPrivilegeIcon)
        .on(ProductAction::openCompare, &_onOpenCompare)
        .on(ProductAction::back, &_onBack);
}
