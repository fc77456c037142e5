#pragma once

#include "common/ScaffoldActions.h"
#include "framework/Action.h"

#include <QVariantMap>

/// Action creators of the home scaffold (the enum is shared: common/ScaffoldActions.h).
struct ScaffoldActionCreator {
    static Action onUpdateUIAction() { return Action(ScaffoldAction::updateUI); }
    static Action onCheckGlobalApiResultAction() { return Action(ScaffoldAction::checkGlobalApiResult); }
    static Action onSwitchingProxyAction(bool switching) {
        return Action(ScaffoldAction::switchingProxy, switching);
    }
    static Action onPressTabButtonAction(int index) { return Action(ScaffoldAction::pressTabButton, index); }
    static Action onPressSwitchProxyButtonAction(QVariantMap node) {
        return Action(ScaffoldAction::pressSwitchProxyButton, std::move(node));
    }
    static Action onSwitchProxyNodeAction(QVariantMap node) {
        return Action(ScaffoldAction::switchProxyNode, std::move(node));
    }
    /// {"title", "body", "node"}
    static Action onNodeConnectStatusInvalidAction(QVariantMap data) {
        return Action(ScaffoldAction::nodeConnectStatusInvalid, std::move(data));
    }
};
