#pragma once

#include "framework/Action.h"

#include <QVariantMap>

enum class ProductAction {
    selectTab,          // int: group index
    selectProduct,      // int: product index (the pager turned)
    selectPayment,      // int: payment method index
    updateUi,           // no payload: the global data changed
    netIsBuying,        // bool
    pullToRefresh,      // no payload
    tapBuyButton,       // no payload
    tapPaymentQuestion, // bool: with the feedback button
    tapPrivilegeIcon,   // QVariantMap: the privilege
    openCompare,        // no payload
    back,               // no payload
};

struct ProductActionCreator {
    static Action onSelectTabAction(int index) { return Action(ProductAction::selectTab, index); }
    static Action onSelectProductAction(int index) { return Action(ProductAction::selectProduct, index); }
    static Action onSelectPaymentAction(int index) { return Action(ProductAction::selectPayment, index); }
    static Action onUpdateUiAction() { return Action(ProductAction::updateUi); }
    static Action onNetIsBuyingAction(bool buying) { return Action(ProductAction::netIsBuying, buying); }
    static Action onPullToRefreshAction() { return Action(ProductAction::pullToRefresh); }
    static Action onTapBuyButtonAction() { return Action(ProductAction::tapBuyButton); }
    static Action onTapPaymentQuestionAction(bool withFeedback) {
        return Action(ProductAction::tapPaymentQuestion, withFeedback);
    }
    static Action onTapPrivilegeIconAction(QVariantMap privilege) {
        return Action(ProductAction::tapPrivilegeIcon, std::move(privilege));
    }
    static Action onOpenCompareAction() { return Action(ProductAction::openCompare); }
    static Action onBackAction() { return Action(ProductAction::back); }
};
