#pragma once

#include "framework/Action.h"

#include <QString>
#include <QVariantMap>

enum class UserAction {
    pullToRefresh,            // no payload: refresh the global data, then the endpoint list
    tapUpdateVersionMenu,     // no payload: the version row
    tapDownloadOtherPlatform, // no payload: the download row
    autoHandMenuTap,          // QVariantMap: a menu entry the service supplied
    openRoute,                // QString: a fixed row's page
    openAbout,                // no payload: "关于我们"
    jumpToMessageList,        // no payload: the bell
    toggleTheme,              // no payload: light ↔ dark
};

struct UserActionCreator {
    static Action pullToRefresh() { return Action(UserAction::pullToRefresh); }
    static Action tapUpdateVersionMenu() { return Action(UserAction::tapUpdateVersionMenu); }
    static Action tapDownloadOtherPlatform() { return Action(UserAction::tapDownloadOtherPlatform); }
    static Action autoHandMenuTap(QVariantMap entry) { return Action(UserAction::autoHandMenuTap, std::move(entry)); }
    static Action openRoute(QString route) { return Action(UserAction::openRoute, std::move(route)); }
    static Action openAbout() { return Action(UserAction::openAbout); }
    static Action jumpToMessageList() { return Action(UserAction::jumpToMessageList); }
    static Action toggleTheme() { return Action(UserAction::toggleTheme); }
};
