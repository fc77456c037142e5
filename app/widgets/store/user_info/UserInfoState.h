#pragma once

#include "session/Session.h"

class RedeemCodeField;

/// The account card on the product home and the user home: who is logged in, the temporary
/// password, the plan time and one button. A host page keeps it as a member and mounts it as a
/// component (see UserInfoComponent.h).
struct UserInfoState {
    /// Which page hosts the card: the product home, or the user home (empty).
    static constexpr const char *productHome = "PRODUCT_HOME";

    bool showRawPassword = false; // the temporary password in clear
    SessionData session;          // the user record and the visibility switches
    QString fromPage;
    RedeemCodeField *redeemCodeField = nullptr; // the product home's (it owns it); none on the user home
    bool operator==(const UserInfoState &) const = default;
};
