/*
 * Builds the FAQ page from the session's FAQ groups and the route's category and child, and turns
 * its state into what FaqView.qml reads. The store's tabs and groups run in the same order, one
 * entry per group; each row carries its own group and index, which the view passes back through
 * toggle and copyAnswer as actions for the reducer and effect.
 */
#include "FaqPage.h"

#include "FaqAction.h"
#include "FaqEffect.h"
#include "FaqReducer.h"
#include "common/Env.h"
#include "common/Logger.h"
#include "common/Tools.h"
#include "session/Session.h"
#include "ui/RadiusCss.h"

namespace {
FaqState openingState(const Env &env, const RouteParams &params) {
    // Without a session the page opens with no groups and shows its empty text.
    const QVariantList groups = env.session ? env.session->value().faqGroups : QVariantList();
    const int category = firstParam(params, QStringLiteral("category")).toInt();
    const int child = firstParam(params, QStringLiteral("child")).toInt();
    return initialFaqState(groups, category, child);
}
} // namespace

MiscFaqPage::MiscFaqPage(const Env &env, const RouteParams &params)
    : Page<FaqState>(env, openingState(env, params), buildFaqReducer(), buildFaqEffect()) {}

namespace FaqLook {

QVariantList rows(const FaqGroupState &group) {
    QVariantList list;
    for (const FaqItemState &item : group.items) {
        // The row's corners come from its place: its index and whether it is the group's last.
        const Corners c = RadiusCss::listItemByState(item.index, item.isUiLast);
        list << QVariantMap{
            {QStringLiteral("question"), Tools::getStringValue(item.record, {QStringLiteral("question")})},
            {QStringLiteral("answer"), Tools::getStringValue(item.record, {QStringLiteral("answer")})},
            {QStringLiteral("expanded"), item.isExpanded},
            {QStringLiteral("groupIndex"), item.groupIndex},
            {QStringLiteral("index"), item.index},
            {QStringLiteral("corners"), QVariantMap{{QStringLiteral("topLeft"), c.topLeft},
                                                    {QStringLiteral("topRight"), c.topRight},
                                                    {QStringLiteral("bottomLeft"), c.bottomLeft},
                                                    {QStringLiteral("bottomRight"), c.bottomRight}}},
        };
    }
    return list;
}

QColor indicatorColor() {
    return QColor::fromRgba(0xFFF69D21);
}

// A selected label has one colour in both themes; only unselected labels follow the theme.
QColor tabLabelColor(bool selected, bool dark) {
    if (selected)
        return QColor::fromRgba(0xFFF79900);
    return dark ? QColor::fromRgba(0xFFB0B0B0) : QColor::fromRgba(0xFF636363);
}

QColor answerColor(bool dark) {
    // The answer's grey on a dark card would vanish: the dark theme lightens it.
    return dark ? QColor::fromRgba(0xFFC8C8C8) : QColor::fromRgba(0xFF424242);
}

QString emptyTitle() {
    return QStringLiteral("暂无常见问题");
}

QString emptyHint() {
    return QStringLiteral("如有疑问，请通过意见反馈联系我们");
}

} // namespace FaqLook

// Tab names, one per group, in the state's order; a group without a name gives an empty one.
QStringList FaqStore::tabs() const {
    QStringList names;
    for (const FaqGroupState &g : state().groups)
        names << g.name;
    return names;
}

QVariantList FaqStore::groups() const {
    QVariantList list;
    for (const FaqGroupState &g : state().groups)
        list << QVariant(FaqLook::rows(g));
    return list;
}

// The four actions below only dispatch; the reducer and effect check the indexes.
void FaqStore::selectTab(int tab) {
    dispatch(FaqActionCreator::selectTab(tab));
}

void FaqStore::toggle(int groupIndex, int index, bool wasExpanded) {
    dispatch(FaqActionCreator::toggleExpand(groupIndex, index, wasExpanded));
}

void FaqStore::copyAnswer(int groupIndex, int index) {
    dispatch(FaqActionCreator::copyAnswer(groupIndex, index));
}

void FaqStore::back() {
    dispatch(FaqActionCreator::back());
}
