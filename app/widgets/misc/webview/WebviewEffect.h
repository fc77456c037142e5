#pragma once

#include "WebviewState.h"
#include "framework/Effect.h"

#include <QString>

/// What the web page does with a navigation it is asked about.
namespace WebviewNavigationRule {

enum class Kind {
    load,     // a web address: the web view goes there
    handOver, // another application's address: the system opens `address`, the page stays
    refuse,   // nothing happens
};
struct Decision {
    Kind kind = Kind::refuse;
    QString address; // what the system is handed (handOver only)
    bool operator==(const Decision &) const = default;
};

/// http and https load. Any other address loses a leading "wcsbrowser" and goes to the system,
/// unless it names a local resource (files, shares, scripts, inline data, the engine's own
/// pages) or is not a well-formed address: those are refused. A frame inside the page never
/// hands anything over.
Decision decide(const QString &url, bool mainFrame = true);
/// Whether the page loads `url` at all (http or https with a host).
bool loadable(const QString &url);

/// How long the loading indicators wait for a page before they go on their own.
inline constexpr int coverMs = 3000;
inline constexpr int overlayMs = 3000;

} // namespace WebviewNavigationRule

Effect<WebviewState> buildWebviewEffect();
