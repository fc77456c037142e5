/*
 * Defines the subscription page's four actions and static creators that wrap them in an Action.
 * The three row taps move the row's entry map in as the payload, while back carries none.
 */
#pragma once

#include "framework/Action.h"

#include <QVariantMap>

/// Each action carries the software entry of its row.
enum class SubscribeAction { tapCopyLink, tapOneKeyImport, tapTutorial, back };

struct SubscribeActionCreator {
    static Action tapCopyLink(QVariantMap entry) { return Action(SubscribeAction::tapCopyLink, std::move(entry)); }
    static Action tapOneKeyImport(QVariantMap entry) {
        return Action(SubscribeAction::tapOneKeyImport, std::move(entry));
    }
    static Action tapTutorial(QVariantMap entry) { return Action(SubscribeAction::tapTutorial, std::move(entry)); }
    static Action back() { return Action(SubscribeAction::back); }
};
