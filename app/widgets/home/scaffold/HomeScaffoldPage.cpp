#include "HomeScaffoldPage.h"

#include "ScaffoldAction.h"
#include "ScaffoldEffect.h"
#include "ScaffoldReducer.h"
#include "ScaffoldStore.h"
#include "common/Global.h"
#include "common/ProxyService.h"
#include "common/ui/Assets.h"

#include <QCoreApplication>

HomeScaffoldPage::HomeScaffoldPage(const Env &env, ScaffoldState initial, ScaffoldHooks hooks,
                                   RoutePage nodeTab, RoutePage userTab)
    : Page<ScaffoldState>(env, std::move(initial),
                          buildScaffoldReducer([&env] { return env.proxy && env.proxy->vpnIsOpen(); }),
                          // The effect keeps the page's address only; it runs once the page is built.
                          buildScaffoldEffect(this))
    , m_hooks(std::move(hooks))
    , m_nodeTab(std::move(nodeTab))
    , m_userTab(std::move(userTab)) {
    if (!m_hooks.quit)
        m_hooks.quit = [] { QCoreApplication::exit(0); };
}

HomeScaffoldPage::~HomeScaffoldPage() {
    disposeTabs();
}

ScaffoldState HomeScaffoldPage::initialState(const RouteParams &params) {
    ScaffoldState state;
    bool ok = false;
    const int tab = firstParam(params, QStringLiteral("tab")).toInt(&ok);
    state.currentTab = ok && (tab == 0 || tab == 1) ? tab : 0;
    return state;
}

RoutePage HomeScaffoldPage::build(const Env &env, const RouteParams &params, const Router &router,
                                  ScaffoldHooks hooks) {
    auto page = std::make_unique<HomeScaffoldPage>(env, initialState(params), std::move(hooks),
                                                   router.buildPage(env, QStringLiteral("/node/home")),
                                                   router.buildPage(env, QStringLiteral("/user/home")));
    auto *store = new ScaffoldStore(page.get(), page.get());
    return {std::move(page), store, QUrl(QStringLiteral("qrc:/Pomarel/Home/ScaffoldView.qml"))};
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

bool HomeScaffoldPage::isSwitching(const Env &env) {
    if (!env.global)
        return false;
    const auto *scaffold = dynamic_cast<const HomeScaffoldPage *>(env.global->scaffoldContext.data());
    return scaffold && scaffold->isAlive() && scaffold->state().isSwitchingProxy;
}

namespace ScaffoldLook {

QString trafficLine(const QString &flowCycleLeftText) {
    if (flowCycleLeftText.isEmpty())
        return {};
    const QString prefix = QStringLiteral("剩余");
    return flowCycleLeftText.startsWith(prefix) ? flowCycleLeftText : prefix + flowCycleLeftText;
}

QString tabIcon(int index, bool selected) {
    return QStringLiteral("assets/images/tab-") + (index == 0 ? "home" : "me") +
           (selected ? "-selected" : "") + ".png";
}

} // namespace ScaffoldLook

ScaffoldStore::ScaffoldStore(HomeScaffoldPage *page, QObject *parent)
    : PageStore(page, parent)
    , m_page(page) {}

QString ScaffoldStore::buttonText() const {
    return m_page->state().floatingButtonText;
}

QColor ScaffoldStore::buttonColor() const {
    return QColor::fromRgba(m_page->state().floatingButtonColor);
}

bool ScaffoldStore::switching() const {
    return m_page->state().isSwitchingProxy;
}

QString ScaffoldStore::trafficLine() const {
    const Global *global = m_page->env().global;
    return ScaffoldLook::trafficLine(global ? global->userString(QStringLiteral("flow_cycle_left_text"))
                                            : QString());
}

int ScaffoldStore::currentTab() const {
    return m_page->state().currentTab;
}

QVariantList ScaffoldStore::tabs() const {
    const ScaffoldState &s = m_page->state();
    QVariantList list;
    const QString labels[] = {QStringLiteral("节点"), QStringLiteral("我的")};
    for (int i = 0; i < 2; ++i) {
        const bool selected = s.currentTab == i;
        list << QVariantMap{{"label", labels[i]},
                            {"icon", Assets::url(ScaffoldLook::tabIcon(i, selected))},
                            {"color", QColor::fromRgba(selected ? s.tabColorActive : s.tabColorDefault)}};
    }
    return list;
}

QObject *ScaffoldStore::nodeTabStore() const {
    return m_page->tab(0).store;
}

QUrl ScaffoldStore::nodeTabView() const {
    return m_page->tab(0).view;
}

QObject *ScaffoldStore::userTabStore() const {
    return m_page->tab(1).store;
}

QUrl ScaffoldStore::userTabView() const {
    return m_page->tab(1).view;
}

void ScaffoldStore::pressTab(int index) {
    m_page->dispatch(ScaffoldActionCreator::onPressTabButtonAction(index));
}

void ScaffoldStore::pressConnect() {
    const Global *global = m_page->env().global;
    m_page->dispatch(ScaffoldActionCreator::onPressSwitchProxyButtonAction(global ? global->selectedNode()
                                                                                  : QVariantMap()));
}
