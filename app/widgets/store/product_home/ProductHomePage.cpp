/*
 * Builds the store page from the session and route parameters, plus a ProductStore that turns its
 * state into row models and properties for ProductHomeView. Every state change rebuilds all four
 * row lists before emitting changed, so property bindings read against the new rows. Rows come
 * from ProductLogic lookups of the selected group, product and payment method. Taps in the view
 * become product actions dispatched to the page.
 */
#include "ProductHomePage.h"

#include "ProductAction.h"
#include "ProductEffect.h"
#include "ProductLogic.h"
#include "ProductReducer.h"
#include "common/Env.h"
#include "common/Logger.h"
#include "common/Tools.h"
#include "framework/RowListModel.h"
#include "session/Session.h"
#include "ui/RemoteImages.h"
#include "widgets/store/user_info/RedeemCodeField.h"
#include "widgets/store/user_info/UserInfoComponent.h"

namespace {

// With no session the state starts from a default SessionData; the catalogue is then adopted from
// the session's product groups, and the user-info part gets the given field.
ProductState initialState(const Env &env, const RouteParams &params, RedeemCodeField *field) {
    const SessionData session = env.session ? env.session->value() : SessionData{};
    ProductState s;
    s.session = session;
    s.from = firstParam(params, QStringLiteral("from"));
    s.reasonType = firstParam(params, QStringLiteral("reason_type"));
    s.userInfo = initialUserInfo(env.settings, session, QString::fromLatin1(UserInfoState::productHome), field);
    return ProductLogic::adoptCatalogue(s, session.productGroups);
}

// Reads one string field of a record by a single-key path.
QString text(const QVariantMap &record, const char *key) {
    return Tools::getStringValue(record, {QString::fromLatin1(key)});
}

} // namespace

// The field is created before the page exists, because initialState needs it, and is given its
// parent in the body.
ProductHomePage::ProductHomePage(const Env &env, const RouteParams &params)
    : Page<ProductState>(env, initialState(env, params, new RedeemCodeField), buildProductReducer(),
                         buildProductEffect()) {
    // The page owns the field its state points at.
    state().userInfo.redeemCodeField->setParent(this);
    // Attaches the user-info reducer and effect to the userInfo member of ProductState.
    addComponent<UserInfoState>(memberConnector(&ProductState::userInfo), buildUserInfoReducer(),
                                buildUserInfoEffect());
}

namespace ProductRows {

// For example, a group with level_name "Gold" and three products gives the label "Gold(3)"; its
// key is its index, and selected follows tabIndex.
QList<QVariantMap> tabs(const ProductState &s) {
    QList<QVariantMap> rows;
    for (int i = 0; i < s.productGroupList.size(); ++i) {
        const QVariantMap group = ProductLogic::recordAt(s.productGroupList, i);
        const qsizetype count = ProductLogic::listOf(group, QStringLiteral("product_list")).size();
        rows.append({{"key", i},
                     {"label", text(group, "level_name") + '(' + QString::number(count) + ')'},
                     {"selected", i == s.tabIndex}});
    }
    return rows;
}

// Keys join the tab and card index; tab 1, card 2 gives "1-2", so cards of different tabs never
// share a key.
QList<QVariantMap> cards(const ProductState &s) {
    QList<QVariantMap> rows;
    const QVariantList products = ProductLogic::listOf(ProductLogic::tab(s), QStringLiteral("product_list"));
    for (int i = 0; i < products.size(); ++i) {
        const QVariantMap p = ProductLogic::recordAt(products, i);
        rows.append({{"key", QStringLiteral("%1-%2").arg(s.tabIndex).arg(i)},
                     {"title", ProductLogic::cardTitle(p)},
                     {"promoteText", text(p, "promote_text")},
                     {"promoteTips", text(p, "promote_tips")},
                     {"price", ProductLogic::priceText(p.value(QStringLiteral("price_current")))},
                     {"convertText", text(p, "price_convert_text")},
                     {"discountText", text(p, "discount_text")},
                     {"background", ImageRule::url(p.value(QStringLiteral("image_url_background")), "product")}});
    }
    return rows;
}

// Methods come from the selected product, with selected following paymentIndex; no product gives
// no rows.
QList<QVariantMap> payments(const ProductState &s) {
    QList<QVariantMap> rows;
    const QVariantList methods =
        ProductLogic::listOf(ProductLogic::product(s), QStringLiteral("payment_method_list"));
    for (int i = 0; i < methods.size(); ++i) {
        const QVariantMap m = ProductLogic::recordAt(methods, i);
        rows.append({{"key", i},
                     {"name", text(m, "name")},
                     {"description", text(m, "description")},
                     {"discountText", text(m, "discount_text")},
                     {"icon", ImageRule::url(m.value(QStringLiteral("image_url")), "payment")},
                     {"selected", i == s.paymentIndex}});
    }
    return rows;
}

// The whole privilege record is kept in the row so tapPrivilege can pass it back into the action.
QList<QVariantMap> privileges(const ProductState &s) {
    QList<QVariantMap> rows;
    const QVariantList list = ProductLogic::listOf(ProductLogic::tab(s), QStringLiteral("privilege_list"));
    for (int i = 0; i < list.size(); ++i) {
        const QVariantMap p = ProductLogic::recordAt(list, i);
        rows.append({{"key", i},
                     {"name", text(p, "name")},
                     {"icon", ImageRule::url(p.value(QStringLiteral("image_url")), "privilege")},
                     {"record", p}});
    }
    return rows;
}

} // namespace ProductRows

// Every model is parented to the store, and the user-info model reads the page's userInfo through
// the lambda each time it is asked.
ProductStore::ProductStore(ProductHomePage *page)
    : StoreOf(page)
    , m_userInfo(new UserInfoCardModel(page, [page] { return page->state().userInfo; }, this))
    , m_tabs(new RowListModel({"key", "label", "selected"}, "key", this))
    , m_cards(new RowListModel({"key", "title", "promoteText", "promoteTips", "price", "convertText", "discountText",
                                "background"},
                               "key", this))
    , m_privileges(new RowListModel({"key", "name", "icon", "record"}, "key", this))
    , m_payments(new RowListModel({"key", "name", "description", "discountText", "icon", "selected"}, "key", this)) {
    // Fills the rows once for the initial state, before any change arrives.
    refreshRows();
    // The rows first, then the properties: the view reads the pager position against the new cards.
    disconnect(page, &PageBase::stateChanged, this, &PageStore::changed);
    connect(page, &PageBase::stateChanged, this, [this] {
        refreshRows();
        emit changed();
    });
}

// Logs a trace of the state and replaces all four row lists on every rebuild.
void ProductStore::refreshRows() {
    const ProductState &s = state();
    Logger::of(QStringLiteral("/product/home/view")).log(ProductLogic::rebuildTrace(s));
    m_tabs->setRows(ProductRows::tabs(s));
    m_cards->setRows(ProductRows::cards(s));
    m_privileges->setRows(ProductRows::privileges(s));
    m_payments->setRows(ProductRows::payments(s));
}

QString ProductStore::title() const {
    return state().session.userString(QStringLiteral("product_buy_text"));
}

// A tabIndex outside cardPagers gives 0; for example, tabIndex 2 with two pagers gives 0.
int ProductStore::pagerIndex() const {
    const ProductState &s = state();
    return s.tabIndex >= 0 && s.tabIndex < s.cardPagers.size() ? s.cardPagers.at(s.tabIndex) : 0;
}

// Empty when the selected group has products, which lets the cards show.
QString ProductStore::emptyGroupText() const {
    if (state().productGroupList.isEmpty())
        return QStringLiteral("— 暂无可购买的套餐 —");
    if (ProductLogic::listOf(ProductLogic::tab(state()), QStringLiteral("product_list")).isEmpty())
        return QStringLiteral("— 此等级暂无套餐 —");
    return {};
}

// Both headings count the rows of the last rebuild, not the state directly.
QString ProductStore::privilegeHeading() const {
    return ProductLogic::privilegeHeading(int(m_privileges->count()));
}

QString ProductStore::paymentHeading() const {
    return ProductLogic::paymentHeading(int(m_payments->count()));
}

// True only when a product is selected but lists no methods; with no product it is false.
bool ProductStore::noPayments() const {
    return m_payments->count() == 0 && !ProductLogic::product(state()).isEmpty();
}

QString ProductStore::buyText() const {
    return ProductLogic::buyButtonText(state());
}

bool ProductStore::canBuy() const {
    return ProductLogic::canBuy(state());
}

// The server time comes from the session's imageTexts map, not from the state's own fields.
QString ProductStore::serverTime() const {
    return Tools::getStringValue(state().session.imageTexts, {QStringLiteral("server_time")});
}

void ProductStore::selectTab(int index) {
    dispatch(ProductActionCreator::onSelectTabAction(index));
}

void ProductStore::selectProduct(int index) {
    dispatch(ProductActionCreator::onSelectProductAction(index));
}

void ProductStore::selectPayment(int index) {
    dispatch(ProductActionCreator::onSelectPaymentAction(index));
}

void ProductStore::buy() {
    dispatch(ProductActionCreator::onTapBuyButtonAction());
}

// Passes false, so this dialog has no feedback button; the paying page's host passes true.
void ProductStore::paymentQuestion() {
    dispatch(ProductActionCreator::onTapPaymentQuestionAction(false));
}

// A row that comes back empty dispatches nothing.
void ProductStore::tapPrivilege(int index) {
    const QVariantMap row = m_privileges->get(index);
    if (!row.isEmpty())
        dispatch(ProductActionCreator::onTapPrivilegeIconAction(row.value(QStringLiteral("record")).toMap()));
}

void ProductStore::openCompare() {
    dispatch(ProductActionCreator::onOpenCompareAction());
}

void ProductStore::pullToRefresh() {
    dispatch(ProductActionCreator::onPullToRefreshAction());
}

void ProductStore::back() {
    dispatch(ProductActionCreator::onBackAction());
}
