#pragma once

#include "framework/Action.h"

/// Which question a row action is about, and the panel's expanded flag as the row saw it.
struct FaqItemToggle {
    int groupIndex = 0;
    int index = 0;
    bool wasExpanded = false;
};

/// A question by place.
struct FaqItemRef {
    int groupIndex = 0;
    int index = 0;
};

enum class FaqAction {
    selectTab,    // int: the tab the user chose
    toggleExpand, // FaqItemToggle: only that question folds or unfolds
    copyAnswer,   // FaqItemRef: the answer goes to the clipboard ("已复制")
    back,         // no payload: the app bar's arrow
};

struct FaqActionCreator {
    static Action back() { return Action(FaqAction::back); }
    static Action selectTab(int tab) { return Action(FaqAction::selectTab, tab); }
    static Action toggleExpand(int groupIndex, int index, bool wasExpanded) {
        return Action(FaqAction::toggleExpand, FaqItemToggle{groupIndex, index, wasExpanded});
    }
    static Action copyAnswer(int groupIndex, int index) {
        return Action(FaqAction::copyAnswer, FaqItemRef{groupIndex, index});
    }
};
