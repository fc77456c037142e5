/*
 * Implements the account card as a component. Reducers keep its UserInfoState, effects do its side
 * work, UserInfoLook words its lines, and UserInfoCardModel is what QML reads. The model reads
 * state through its getter and dispatches actions on the host page. The effects then store
 * settings, broadcast to other pages, open dialogs and call the store API from coroutines spawned
 * on the context. Redemption is a loop: the button opens the dialog, confirming dispatches
 * tapSubmitExchangeCode, and a code that is too short or refused dispatches tapUseRedemptionCode,
 * so the dialog opens again with the code still in the shared RedeemCodeField.
 */
#include "widgets/store/user_info/UserInfoComponent.h"

#include "api/StoreCalls.h"
#include "common/Env.h"
#include "common/Logger.h"
#include "common/Settings.h"
#include "common/Tools.h"
#include "data/Global.h"
#include "framework/PageBase.h"
#include "platform/SystemServices.h"
#include "platform/UiServices.h"
#include "routers/Navigator.h"
#include "ui/StaticDialog.h"
#include "widgets/home/scaffold/ScaffoldAction.h"
#include "widgets/store/user_info/RedeemCodeField.h"
#include "widgets/store/user_info/UserInfoAction.h"

namespace {

using Ctx = Context<UserInfoState>;

// The user setting under which the visibility choice is remembered. initialUserInfo reads it and
// the toggle effect writes it.
const QString passwordSetting = QStringLiteral("userInfoShowRawPassword");
const QString billsRoute = QStringLiteral("/user/bill");

const Logger &effectLog() {
    return Logger::of(QStringLiteral("/user/home/user_info_component/effect"));
}

// ---- Reducers ------------------------------------------------------------------------------

UserInfoState _onPasswordVisibility(const UserInfoState &s, const bool &shown) {
    UserInfoState next = s;
    // This is set from the broadcast, so the card follows a choice made on another card as well as
    // its own toggle.
    next.showRawPassword = shown;
    return next;
}

UserInfoState _onUpdateUserInfo(const UserInfoState &s) {
    // The card reads the user from the session it follows; nothing else to reread.
    Logger::of(QStringLiteral("/user/home/user_info_component/reducer")).log(QStringLiteral("_onUpdateUserInfo, 已更新用户"));
    return s;
}

// ---- Effects -------------------------------------------------------------------------------

// The choice is stored, then told to every card, so the other page's card follows at once.
bool _onTogglePasswordVisibility(const Ctx &ctx) {
    // This effect writes no state itself. The visible flag changes through the passwordVisibility
    // reducer when the broadcast arrives.
    const bool shown = !ctx.state().showRawPassword;
    if (Settings *settings = ctx.env().settings)
        settings->setUser(passwordSetting, shown);
    ctx.broadcast(UserInfoActionCreator::onPasswordVisibilityAction(shown));
    return true;
}

bool _onUpdateUserInfoEffect(const Ctx &ctx) {
    // Each user-info update broadcasts a press of scaffold tab 1, including the update dispatched
    // after returning from the store.
    ctx.broadcast(ScaffoldActionCreator::onPressTabButtonAction(1));
    return false;
}

QCoro::Task<> jumpToBuy(Ctx ctx) {
    Navigator *nav = ctx.env().navigator;
    auto jump = nav->jump(QStringLiteral("/product/home?from=user_home"));
    co_await jump;
    // The page may be gone by the time the store page returns; then nothing is dispatched.
    if (!ctx.alive())
        co_return;
    effectLog().log(QStringLiteral("_onJumpToBuyProductAction -> then, 返回时，更新用户信息"));
    // This reaches both the reducer, which only logs, and the effect, which broadcasts the
    // scaffold tab press.
    ctx.dispatch(UserInfoActionCreator::onUpdateUserInfoAction());
}

bool _onJumpToBuyProduct(const Ctx &ctx) {
    // With no navigator the press does nothing.
    if (ctx.env().navigator)
        ctx.spawn(jumpToBuy(ctx));
    return true;
}

QCoro::Task<> openBills(Navigator *nav) {
    auto jump = nav->jump(billsRoute);
    co_await jump;
}

QCoro::Task<> redemptionDialog(Ctx ctx) {
    DialogSpec spec;
    StaticDialog::diyHead(spec, QStringLiteral("receipt"), QStringLiteral("GREEN"));
    spec.title = QStringLiteral("使用兑换码");
    spec.bodyComponent = QUrl(QStringLiteral("qrc:/Pomarel/Store/RedeemCodeBody.qml"));
    // The field object itself is handed to the QML body, so what the user types lands in the
    // state's RedeemCodeField and is still there after the dialog closes.
    spec.bodyProperties = {{QStringLiteral("field"), QVariant::fromValue<QObject *>(ctx.state().redeemCodeField)},
                           {QStringLiteral("title"), spec.title}};
    StaticDialog::yesNoButton(spec, QStringLiteral("确认兑换"), QStringLiteral("查看权益记录"), QStringLiteral("GREEN"));
    spec.dismissOnTapOutside = true;
    spec.dismissOnBackKey = true;
    spec.entry = DialogSpec::Entry::fromTop;
    auto open = ctx.env().dialogs->open(spec);
    const QString key = co_await open;
    if (!ctx.alive())
        co_return;
    // Confirm submits the code and the second button opens the bill records. Any other key does
    // nothing, and the code stays in the field.
    if (key == QLatin1String(StaticDialog::yesKey))
        ctx.dispatch(UserInfoActionCreator::onTapSubmitExchangeCodeAction());
    else if (key == QLatin1String(StaticDialog::noKey) && ctx.env().navigator)
        ctx.spawn(openBills(ctx.env().navigator));
}

bool _onTapUseRedemptionCode(const Ctx &ctx) {
    effectLog().log(QStringLiteral("_onTapUseRedemptionCodeAction, 使用兑换码"));
    // This needs both the dialog service and a field; without a field there is nowhere to keep the
    // code.
    if (ctx.env().dialogs && ctx.state().redeemCodeField)
        ctx.spawn(redemptionDialog(ctx));
    return true;
}

QCoro::Task<> redeemedDialog(Ctx ctx, QString message) {
    DialogSpec spec;
    spec.header = DialogSpec::Header::success;
    StaticDialog::titleAndBody(spec, QStringLiteral("兑换成功！"), message);
    StaticDialog::yesNoButton(spec, QStringLiteral("返回我的"), QStringLiteral("查看权益记录"), QStringLiteral("GREEN"));
    spec.dismissOnTapOutside = true;
    spec.dismissOnBackKey = true;
    spec.entry = DialogSpec::Entry::scale;
    auto open = ctx.env().dialogs->open(spec);
    const QString key = co_await open;
    if (!ctx.alive())
        co_return;
    Navigator *nav = ctx.env().navigator;
    if (!nav)
        co_return;
    if (key == QLatin1String(StaticDialog::yesKey)) {
        // Back to the page that opened the store; the user home is a tab and stays.
        if (ctx.state().fromPage == QLatin1String(UserInfoState::productHome))
            nav->back();
    } else if (key == QLatin1String(StaticDialog::noKey)) {
        ctx.spawn(openBills(nav));
    }
}

QCoro::Task<> submitCode(Ctx ctx, QString code) {
    const Env &env = ctx.env();
    if (env.loading)
        env.loading->show(QStringLiteral("请求兑换中.."));
    // env.api is used without a check here because _onTapSubmitExchangeCode spawns this only when
    // api is set.
    auto call = StoreCalls::redeem(*env.api, code);
    const StoreCalls::RedeemResult result = co_await call;
    // The overlay is the window's: hide it even when the page has gone meanwhile.
    if (env.loading)
        env.loading->hide();
    if (!ctx.alive())
        co_return;
    if (!result.ok) {
        // The service's message was its toast; the dialog comes back with the code kept.
        ctx.dispatch(UserInfoActionCreator::onTapUseRedemptionCodeAction());
        co_return;
    }
    // The success dialog is spawned rather than awaited, so the data update and the scaffold
    // broadcast below do not wait for the user's choice.
    if (env.dialogs)
        ctx.spawn(redeemedDialog(ctx, result.message));
    if (env.global)
        env.global->updateData(result.globalDataRaw);
    ctx.broadcast(ScaffoldActionCreator::onUpdateUIAction());
}

bool _onTapSubmitExchangeCode(const Ctx &ctx) {
    RedeemCodeField *field = ctx.state().redeemCodeField;
    if (!field || !ctx.env().api)
        return true;
    // After check() the field shows its message, even if the user never typed.
    field->check();
    const QString code = StoreCalls::withoutSpaces(field->text());
    // Only the lower bound is tested here, so a code longer than 16 characters still goes on to
    // the service.
    if (code.size() < RedeemCodeField::minLength) {
        Tools::showToast(ctx.env().toast, QStringLiteral("请输入正确的兑换码（10~16个字符）"));
        // The field stays with the user: the dialog opens again with the code in it.
        ctx.dispatch(UserInfoActionCreator::onTapUseRedemptionCodeAction());
        return true;
    }
    // The code sent is the one with spaces removed, not the text as typed.
    ctx.spawn(submitCode(ctx, code));
    return true;
}

bool _onCopyText(const QString &text, const Ctx &ctx) {
    if (text.isEmpty())
        return true;
    if (Clipboard *clipboard = ctx.env().platform.clipboard)
        clipboard->setText(text);
    // A temporary password is never shown in a toast: it may be hidden on the card.
    const QString password = ctx.state().session.userString(QStringLiteral("password_raw"));
    // Comparing with the session's password decides the wording. Empty text already returned
    // above, so an empty password never matches.
    Tools::showToast(ctx.env().toast, text == password ? QStringLiteral("已复制临时密码")
                                                        : QStringLiteral("已复制: ") + text);
    return true;
}

} // namespace

Reducer<UserInfoState> buildUserInfoReducer() {
    return Reducer<UserInfoState>()
        .followSession(&UserInfoState::session)
        .on(UserInfoAction::passwordVisibility, &_onPasswordVisibility)
        .on(UserInfoAction::updateUserInfo, &_onUpdateUserInfo);
}

Effect<UserInfoState> buildUserInfoEffect() {
    return Effect<UserInfoState>()
        .on(UserInfoAction::togglePasswordVisibility, &_onTogglePasswordVisibility)
        .on(UserInfoAction::updateUserInfo, &_onUpdateUserInfoEffect)
        .on(UserInfoAction::jumpToBuyProduct, &_onJumpToBuyProduct)
        .on(UserInfoAction::tapUseRedemptionCode, &_onTapUseRedemptionCode)
        .on(UserInfoAction::tapSubmitExchangeCode, &_onTapSubmitExchangeCode)
        .on(UserInfoAction::copyText, &_onCopyText);
}

UserInfoState initialUserInfo(const Settings *settings, const SessionData &session, QString fromPage,
                              RedeemCodeField *field) {
    const QVariant shown = settings ? settings->getUser(passwordSetting) : QVariant();
    return UserInfoState{
        .showRawPassword = shown.typeId() == QMetaType::Bool && shown.toBool(),
        .session = session,
        .fromPage = std::move(fromPage),
        .redeemCodeField = field,
    };
}

namespace UserInfoLook {

bool hasPasswordLine(const UserInfoState &s) {
    return !s.session.userString(QStringLiteral("password_raw")).isEmpty();
}

QString secondLine(const UserInfoState &s) {
    if (!hasPasswordLine(s))
        return s.session.userString(QStringLiteral("flow_cycle_info_text"));
    return QStringLiteral("临时密码: ") +
           (s.showRawPassword ? s.session.userString(QStringLiteral("password_raw")) : QString::fromLatin1(hiddenPassword));
}

bool showsButton(const UserInfoState &s) {
    return s.session.visible(QStringLiteral("global_entry_product"));
}

QString buttonText(const UserInfoState &s) {
    // On the product home the button redeems a code instead of opening the store it is already on.
    if (s.fromPage == QLatin1String(UserInfoState::productHome))
        return QStringLiteral("用兑换码");
    return s.session.userString(QStringLiteral("product_buy_text"));
}

} // namespace UserInfoLook

UserInfoCardModel::UserInfoCardModel(PageBase *page, std::function<UserInfoState()> get, QObject *parent)
    : QObject(parent), m_page(page), m_get(std::move(get)) {
    // Every state change of the host page emits changed, the notify signal of every property, so
    // QML rereads each one through m_get.
    connect(page, &PageBase::stateChanged, this, &UserInfoCardModel::changed);
}

QString UserInfoCardModel::email() const {
    return m_get().session.userString(QStringLiteral("email"));
}

QString UserInfoCardModel::vipTimeText() const {
    return m_get().session.userString(QStringLiteral("vip_time_text"));
}

bool UserInfoCardModel::onProductHome() const {
    return m_get().fromPage == QLatin1String(UserInfoState::productHome);
}

void UserInfoCardModel::togglePassword() {
    // The toggle is ignored while no password line is shown.
    if (passwordLine())
        m_page->dispatch(UserInfoActionCreator::onTogglePasswordVisibilityAction());
}

void UserInfoCardModel::pressButton() {
    // This matches buttonText: on the product home the button opens redemption, elsewhere it jumps
    // to the store.
    m_page->dispatch(onProductHome() ? UserInfoActionCreator::onTapUseRedemptionCodeAction()
                                     : UserInfoActionCreator::onJumpToBuyProductAction());
}

void UserInfoCardModel::copyEmail() {
    m_page->dispatch(UserInfoActionCreator::onCopyTextAction(email()));
}

void UserInfoCardModel::copyPassword() {
    // The raw password is copied, and the copy effect then words its toast without showing it.
    m_page->dispatch(UserInfoActionCreator::onCopyTextAction(m_get().session.userString(QStringLiteral("password_raw"))));
}
