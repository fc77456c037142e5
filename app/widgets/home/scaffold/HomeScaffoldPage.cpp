#include "HomeScaffoldPage.h"

#include "ScaffoldAction.h"
#include "ScaffoldEffect.h"
#include "ScaffoldReducer.h"
#include "ui/Assets.h"
#include "common/Env.h"
#include "routers/Navigator.h"

namespace {

// Without a navigator the result is an empty RoutePage, whose null page makes startTabs and
// disposeTabs skip it.
RoutePage tabPage(const Env &env, const char *path) {
    return env.navigator ? env.navigator->router().buildPage(env, QString::fromLatin1(path)) : RoutePage{};
}

} // namespace

// Builds the home scaffold page. The constructor asks the navigator's router for the two tab pages
// and keeps them as members, and the effect's lifecycle handlers start and dispose them.
// ScaffoldLook holds pure helpers for text and icon paths. ScaffoldStore turns the state into tab,
// traffic and button properties, and dispatches actions for tab and connect presses.
HomeScaffoldPage::HomeScaffoldPage(const Env &env, const RouteParams &params)
    : Page<ScaffoldState>(env, initialState(params), buildScaffoldReducer(),
                          // The effect keeps the page's address only; it runs once the page is built.
                          buildScaffoldEffect(this))
    , m_nodeTab(tabPage(env, "/node/home"))
    , m_userTab(tabPage(env, "/user/home")) {}

HomeScaffoldPage::~HomeScaffoldPage() {
    disposeTabs();
}

ScaffoldState HomeScaffoldPage::initialState(const RouteParams &params) {
    ScaffoldState state;
    bool ok = false;
    const int tab = firstParam(params, QStringLiteral("tab")).toInt(&ok);
    // Examples: "1" gives tab 1, while "2", "abc" or a missing parameter gives tab 0.
    state.currentTab = ok && (tab == 0 || tab == 1) ? tab : 0;
    return state;
}

void HomeScaffoldPage::startTabs() {
    for (RoutePage *tab : {&m_nodeTab, &m_userTab})
        if (tab->page)
            tab->page->start();
}

void HomeScaffoldPage::disposeTabs() {
    for (RoutePage *tab : {&m_nodeTab, &m_userTab})
        if (tab->page)
            tab->page->dispose();
}

namespace ScaffoldLook {

QString trafficLine(const QString &flowCycleLeftText) {
    if (flowCycleLeftText.isEmpty())
        return {};
    const QString prefix = QStringLiteral("剩余");
    // "剩余5GB" is returned unchanged, while "5GB" becomes "剩余5GB".
    return flowCycleLeftText.startsWith(prefix) ? flowCycleLeftText : prefix + flowCycleLeftText;
}

QString tabIcon(int index, bool selected) {
    // Any index other than 0 gets the "me" icon.
    return QStringLiteral("assets/images/tab-") + (index == 0 ? "home" : "me") +
           (selected ? "-selected" : "") + ".png";
}

QString connectName(bool switching, bool open) {
    // A running switch takes priority over the open flag.
    if (switching)
        return QStringLiteral("切换中");
    return open ? QStringLiteral("断开连接") : QStringLiteral("连接");
}

} // namespace ScaffoldLook

QString ScaffoldStore::trafficLine() const {
    return ScaffoldLook::trafficLine(state().session.userString(QStringLiteral("flow_cycle_left_text")));
}

QVariantList ScaffoldStore::tabs() const {
    const ScaffoldState &s = state();
    QVariantList list;
    const QString labels[] = {QStringLiteral("节点"), QStringLiteral("我的")};
    // The two labels fix the count at two tabs. The colours come from the state as ARGB values.
    for (int i = 0; i < 2; ++i) {
        const bool selected = s.currentTab == i;
        list << QVariantMap{{"label", labels[i]},
                            {"icon", Assets::url(ScaffoldLook::tabIcon(i, selected))},
                            {"color", QColor::fromRgba(selected ? s.tabColorActive : s.tabColorDefault)}};
    }
    return list;
}

void ScaffoldStore::pressTab(int index) {
    dispatch(ScaffoldActionCreator::onPressTabButtonAction(index));
}

void ScaffoldStore::pressConnect() {
    // The node is read from the session at press time. The effect handler decides whether it can
    // be used.
    dispatch(ScaffoldActionCreator::onPressSwitchProxyButtonAction(state().session.selectedNode()));
}
