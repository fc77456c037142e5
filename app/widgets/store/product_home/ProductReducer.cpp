#include "ProductReducer.h"

#include "ProductAction.h"
#include "ProductLogic.h"

namespace ProductReducers {

namespace {

int count(const QVariantMap &record, const char *key) {
    return int(ProductLogic::listOf(record, QString::fromLatin1(key)).size());
}

} // namespace

// The selected product is the card the group's pager shows: a group remembers its page, and
// switching to it selects that card (cut to the group's last), so the card in view is always the
// one the button buys.
ProductState selectTab(const ProductState &s, const int &index) {
    if (index < 0 || index >= s.productGroupList.size())
        return s;
    ProductState next = s;
    next.tabIndex = index;
    const int products = count(ProductLogic::tab(next), "product_list");
    const int page = index < s.cardPagers.size() ? s.cardPagers.at(index) : 0;
    next.productIndex = products <= 0 ? 0 : std::clamp(page, 0, products - 1);
    next.paymentIndex = 0;
    return next;
}

ProductState selectProduct(const ProductState &s, const int &index) {
    const int products = count(ProductLogic::tab(s), "product_list");
    if (index < 0 || index >= products)
        return s;
    ProductState next = s;
    next.productIndex = index;
    if (s.tabIndex >= 0 && s.tabIndex < next.cardPagers.size())
        next.cardPagers[s.tabIndex] = index;
    next.paymentIndex = 0;
    return next;
}

ProductState selectPayment(const ProductState &s, const int &index) {
    if (index < 0 || index >= count(ProductLogic::product(s), "payment_method_list"))
        return s;
    ProductState next = s;
    next.paymentIndex = index;
    return next;
}

// A refresh may bring another catalogue (more or fewer groups or products): the tabs follow it
// and every selection is cut to what exists.
ProductState sessionChanged(const ProductState &s, const SessionData &session) {
    ProductState next = s;
    next.session = session;
    if (session.productGroups != s.productGroupList)
        next = ProductLogic::adoptCatalogue(next, session.productGroups);
    return next;
}

} // namespace ProductReducers

namespace {

ProductState _onNetIsBuying(const ProductState &s, const bool &buying) {
    ProductState next = s;
    next.isBuying = buying;
    return next;
}

ProductState _onUpdateUi(const ProductState &s) {
    // The user record comes with the session the page follows.
    return s;
}

ProductState _onPullToRefresh(const ProductState &s) {
    ProductState next = s;
    ++next.refreshDone;
    return next;
}

} // namespace

Reducer<ProductState> buildProductReducer() {
    return Reducer<ProductState>()
        .onAction(SessionAction::changed,
                  [](const ProductState &s, const Action &a) {
                      const SessionData *session = a.payload<SessionData>();
                      return session ? ProductReducers::sessionChanged(s, *session) : s;
                  })
        .on(ProductAction::selectTab, &ProductReducers::selectTab)
        .on(ProductAction::selectProduct, &ProductReducers::selectProduct)
        .on(ProductAction::selectPayment, &ProductReducers::selectPayment)
        .on(ProductAction::netIsBuying, &_onNetIsBuying)
        .on(ProductAction::updateUi, &_onUpdateUi)
        .on(ProductAction::pullToRefresh, &_onPullToRefresh);
}
