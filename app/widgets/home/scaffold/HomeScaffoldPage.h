#pragma once

#include "ScaffoldState.h"
#include "common/Kplatform.h"
#include "framework/Page.h"
#include "routers/Router.h"

#include <functional>
#include <vector>

/// What the scaffold sends to pages it does not know by name, and how it ends the program.
/// Filled where the pages are wired together (the route table); tests fill their own.
struct ScaffoldHooks {
    /// The node page's redraw (NodeAction.updateMainUI).
    std::vector<Action> nodeUpdateMainUI;
    /// The user home's redraw (UserAction.updateMainUI).
    std::vector<Action> userUpdateMainUI;
    /// The node page's reload without fetching (NodeAction.reloadNodeData, needFetchData false).
    std::vector<Action> nodeReloadWithoutFetch;
    /// Ends the program ("退出" of the abnormal-account dialog); default: leave the event loop.
    std::function<void()> quit;
    Kplatform::Os os = Kplatform::current();
};

/// The start watch after a connect: one check a second, 8 checks (2 on Windows).
struct ScaffoldTiming {
    static constexpr int firstCheckMs = 300;
    static constexpr int tabCheckNodesMs = 1500;
    static constexpr int tabCheckUserMs = 700;
    static constexpr int resumeCheckMs = 300;
    static constexpr int watchTickMs = 1000;
    static int watchBudget(Kplatform::Os os) { return Kplatform::isWindows(os) ? 2 : 8; }
};

/// "/home/scaffold": the main screen. It shows tab 0 (nodes) or tab 1 (me) and the connect button,
/// keeps the connection display in step with the host, connects at start when asked to, and is the
/// page the rest of the program sends its scaffold actions to (Global::scaffoldContext).
class HomeScaffoldPage : public Page<ScaffoldState> {
public:
    HomeScaffoldPage(const Env &env, ScaffoldState initial, ScaffoldHooks hooks, RoutePage nodeTab,
                     RoutePage userTab);
    ~HomeScaffoldPage() override;

    /// The route's page: tab from the first "tab" parameter; the tabs from the registry.
    static RoutePage build(const Env &env, const RouteParams &params, const Router &router,
                           ScaffoldHooks hooks);
    /// The initial state for the route's parameters ("tab" read as an integer, else 0).
    static ScaffoldState initialState(const RouteParams &params);

    const ScaffoldHooks &hooks() const { return m_hooks; }
    /// The tab pages (0 nodes, 1 me); empty when none is registered.
    const RoutePage &tab(int index) const { return index == 0 ? m_nodeTab : m_userTab; }
    void startTabs();
    void disposeTabs();

    /// Whether a switch is under way, as the live scaffold knows it (false without one).
    static bool isSwitching(const Env &env);

private:
    ScaffoldHooks m_hooks;
    RoutePage m_nodeTab;
    RoutePage m_userTab;
};
