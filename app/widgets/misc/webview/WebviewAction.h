#pragma once

#include "framework/Action.h"

#include <QString>

/// A navigation the web view asks about.
struct WebviewNavigation {
    QString url;
    bool mainFrame = true;
    bool typed = false; // the page's own load of its address, not a link
};

enum class WebviewAction {
    webviewControllerInited, // no payload: the view made its web view
    removeLoadingStage,      // no payload: the cover goes for good
    navigationRequested,     // WebviewNavigation: loading indicator or hand-over to the system
    pageStarted,             // no payload
    pageFinished,            // no payload
    resourceError,           // no payload
    back,                    // no payload: the app bar's arrow
};

struct WebviewActionCreator {
    static Action webviewControllerInited() { return Action(WebviewAction::webviewControllerInited); }
    static Action removeLoadingStage() { return Action(WebviewAction::removeLoadingStage); }
    static Action navigationRequested(QString url, bool mainFrame, bool typed) {
        return Action(WebviewAction::navigationRequested, WebviewNavigation{std::move(url), mainFrame, typed});
    }
    static Action pageStarted() { return Action(WebviewAction::pageStarted); }
    static Action pageFinished() { return Action(WebviewAction::pageFinished); }
    static Action resourceError() { return Action(WebviewAction::resourceError); }
    static Action back() { return Action(WebviewAction::back); }
};
