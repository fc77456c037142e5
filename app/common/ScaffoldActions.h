#pragma once

/// Actions of the home scaffold that the rest of the program sends to it (global data refresh,
/// proxy service, tray menu, account checks). The scaffold page reduces and handles them.
enum class ScaffoldAction {
    updateUI,                 // no payload: the global data changed, redraw
    checkGlobalApiResult,     // no payload: run the account checks on the last global data
    switchingProxy,           // bool: a proxy switch started (true) or ended (false)
    pressTabButton,           // int: tab index
    pressSwitchProxyButton,   // QVariantMap: the node to connect with
    switchProxyNode,          // QVariantMap: the node to switch to
    nodeConnectStatusInvalid, // QVariantMap {"title", "body", "node"}: why the node cannot be used
};
