#pragma once

#include <QString>
#include <optional>

/// The in-app web page ("/misc/webview?url=…&title=…").
struct WebviewState {
    std::optional<QString> title; // the route's title; none or empty: no title bar
    QString url;                  // the address to load (only http and https are loaded)
    bool showLoading = true;      // the white cover over the page until it first loads
    bool controllerInited = false; // the view has made its web view
    bool coverTimerStarted = false; // the first page start has been seen
    bool operator==(const WebviewState &) const = default;
};
