#pragma once

#include "framework/Action.h"

#include <QVariantMap>

/// Actions of the home scaffold; the other pages send it the last four through the broadcaster.
enum class ScaffoldAction {
    updateUI,                 // no payload: the global data changed, redraw
    checkGlobalApiResult,     // no payload: run the account checks on the last global data
    switchingProxy,           // bool: a proxy switch started (true) or ended (false)
    pressTabButton,           // int: tab index
    pressSwitchProxyButton,   // QVariantMap: the node to connect with
    switchProxyNode,          // QVariantMap: the node to switch to
    nodeConnectStatusInvalid, // QVariantMap {"title", "body", "node"}: why the node cannot be used
};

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
