#pragma once

#include "session/Session.h"
#include "widgets/store/user_info/UserInfoState.h"

#include <QList>
#include <QVariantList>

/// The product home ("/product/home"): the catalogue as tabs of plan levels, each with its card
/// pager, the privileges and payment methods of the selection, the account card above.
struct ProductState {
    SessionData session;
    int tabIndex = 1; // the second group first (see ProductLogic::initialTab)
    int productIndex = 0;
    int paymentIndex = 0;
    bool isBuying = false;
    QVariantList productGroupList; // the catalogue the tabs are built from
    QList<int> cardPagers;         // each group's pager page
    int refreshDone = 0;           // counts finished pulls, so the view ends its indicator
    UserInfoState userInfo;        // the account card (slot "userInfoComponent")
    QString from;                  // who opened the store; shown nowhere, logged
    QString reasonType;
    bool operator==(const ProductState &) const = default;
};
