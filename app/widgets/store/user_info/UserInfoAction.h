#pragma once

#include "framework/Action.h"

enum class UserInfoAction {
    togglePasswordVisibility, // no payload
    passwordVisibility,       // bool: the choice made on any page (broadcast, so every card follows)
    updateUserInfo,           // no payload
    jumpToBuyProduct,         // no payload
    tapUseRedemptionCode,     // no payload
    tapSubmitExchangeCode,    // no payload
    copyText,                 // QString: what a long press copies (the identifier or the password)
};

struct UserInfoActionCreator {
    static Action onTogglePasswordVisibilityAction() { return Action(UserInfoAction::togglePasswordVisibility); }
    static Action onPasswordVisibilityAction(bool shown) { return Action(UserInfoAction::passwordVisibility, shown); }
    static Action onUpdateUserInfoAction() { return Action(UserInfoAction::updateUserInfo); }
    static Action onJumpToBuyProductAction() { return Action(UserInfoAction::jumpToBuyProduct); }
    static Action onTapUseRedemptionCodeAction() { return Action(UserInfoAction::tapUseRedemptionCode); }
    static Action onTapSubmitExchangeCodeAction() { return Action(UserInfoAction::tapSubmitExchangeCode); }
    static Action onCopyTextAction(QString text) { return Action(UserInfoAction::copyText, std::move(text)); }
};
