/*
 * Builds the FAQ page's opening state from the raw group list and reduces its two actions:
 * choosing a tab and folding or unfolding one question.
 */
#include "FaqReducer.h"

#include "FaqAction.h"

#include <algorithm>

namespace {

constexpr int kMaxTabs = 10;

FaqState _onSelectTab(const FaqState &s, const int &tab) {
    if (tab < 0 || tab >= s.groups.size())
        return s;
    FaqState next = s;
    next.currentTab = tab;
    return next;
}

FaqState _onToggleExpand(const FaqState &s, const FaqItemToggle &t) {
    if (t.groupIndex < 0 || t.groupIndex >= s.groups.size())
        return s;
    const FaqGroupState &group = s.groups[t.groupIndex];
    if (t.index < 0 || t.index >= group.items.size())
        return s;
    FaqState next = s;
    // The new flag is the opposite of what the row saw, not of the stored flag, so two presses
    // from one stale row set the same value.
    next.groups[t.groupIndex].items[t.index].isExpanded = !t.wasExpanded;
    return next;
}

} // namespace

FaqState initialFaqState(const QVariantList &faqGroups, int category, int child) {
    FaqState s;
    for (const QVariant &g : faqGroups) {
        // The cap counts kept groups: entries that are not maps are skipped and use up none of the
        // ten.
        if (s.groups.size() == kMaxTabs)
            break;
        if (g.metaType().id() != QMetaType::QVariantMap)
            continue;
        const QVariantMap map = g.toMap();
        FaqGroupState group;
        group.name = map.value(QStringLiteral("name")).toString();
        for (const QVariant &q : map.value(QStringLiteral("list")).toList()) {
            if (q.metaType().id() != QMetaType::QVariantMap)
                continue;
            // groupIndex is this group's place once appended, since the size is read before the
            // append.
            group.items.append(FaqItemState{.record = q.toMap(),
                                            .groupIndex = int(s.groups.size()),
                                            .index = int(group.items.size())});
        }
        // A group whose list has no map entry is still kept, as an empty tab.
        if (!group.items.isEmpty())
            group.items.last().isUiLast = true;
        s.groups.append(group);
    }
    if (s.groups.isEmpty())
        return s;
    // Example: three groups and category 7 give tab 2; child -1 in that tab unfolds its first
    // question.
    s.initialTab = std::clamp(category, 0, int(s.groups.size()) - 1);
    s.currentTab = s.initialTab;
    for (int g = 0; g < s.groups.size(); ++g) {
        QList<FaqItemState> &items = s.groups[g].items;
        if (items.isEmpty())
            continue;
        const int open = g == s.initialTab ? std::clamp(child, 0, int(items.size()) - 1) : 0;
        items[open].isExpanded = true;
    }
    return s;
}

Reducer<FaqState> buildFaqReducer() {
    return Reducer<FaqState>()
        .on(FaqAction::selectTab, &_onSelectTab)
        .on(FaqAction::toggleExpand, &_onToggleExpand);
}
