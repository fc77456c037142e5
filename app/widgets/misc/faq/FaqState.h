#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

/// One question of a group: a panel that folds and unfolds on its own.
struct FaqItemState {
    QVariantMap record; // {question, answer}
    int groupIndex = 0;
    int index = 0; // position in the group, from 0
    bool isExpanded = false;
    bool isUiLast = false; // the last question of the group
    bool operator==(const FaqItemState &) const = default;
};

/// One tab: a named group of questions.
struct FaqGroupState {
    QString name;
    QList<FaqItemState> items;
    bool operator==(const FaqGroupState &) const = default;
};

/// The FAQ page ("/misc/faq"): the service's groups as tabs, at most ten.
struct FaqState {
    int initialTab = 0;
    int currentTab = 0; // the tab shown now (the tab bar's controller)
    QList<FaqGroupState> groups;
    bool operator==(const FaqState &) const = default;
};
