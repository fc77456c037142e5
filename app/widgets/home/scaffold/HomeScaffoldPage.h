#pragma once

#include "ScaffoldState.h"
#include "common/Kplatform.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "routers/Router.h"

#include <QColor>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// The start watch after a connect: one check a second, 8 checks (2 on Windows).
struct ScaffoldTiming {
    static constexpr int firstCheckMs = 300;
    static constexpr int tabCheckNodesMs = 1500;
    static constexpr int tabCheckUserMs = 700;
    static constexpr int resumeCheckMs = 300;
    static constexpr int watchTickMs = 1000;
    static int watchBudget(Kplatform::Os os) { return Kplatform::isWindows(os) ? 2 : 8; }
};

/// What the scaffold's connect button and tab bar show, for one state and user record.
namespace ScaffoldLook {
/// "剩余" and the remaining traffic; empty without a text. A text that already says "剩余" is
/// shown as it is.
QString trafficLine(const QString &flowCycleLeftText);
/// "assets/images/tab-home.png", "…/tab-me-selected.png", …
QString tabIcon(int index, bool selected);
/// The connect button's name for a screen reader, what a press does now: "连接", "断开连接", or
/// "切换中" while a switch is under way.
QString connectName(bool switching, bool open);
} // namespace ScaffoldLook

class ScaffoldStore;

/// "/home/scaffold": the main screen. It shows tab 0 (nodes) or tab 1 (me) and the connect button,
/// keeps the connection display in step with the host, connects at start when asked to, and runs
/// the account checks after every global data update.
class HomeScaffoldPage : public Page<ScaffoldState> {
public:
    using Store = ScaffoldStore;
    static constexpr const char *view = "qrc:/Pomarel/Home/ScaffoldView.qml";

    /// Tab from the first "tab" parameter; the tab pages from the navigator's registry.
    HomeScaffoldPage(const Env &env, const RouteParams &params);
    ~HomeScaffoldPage() override;

    /// The initial state for the route's parameters ("tab" read as an integer, else 0).
    static ScaffoldState initialState(const RouteParams &params);

    /// The tab pages (0 nodes, 1 me); empty when none is registered.
    const RoutePage &tab(int index) const { return index == 0 ? m_nodeTab : m_userTab; }
    void startTabs();
    void disposeTabs();

private:
    RoutePage m_nodeTab;
    RoutePage m_userTab;
};

/// What ScaffoldView.qml binds to.
class ScaffoldStore : public StoreOf<HomeScaffoldPage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(QColor buttonColor READ buttonColor NOTIFY changed)
    Q_PROPERTY(bool switching READ switching NOTIFY changed)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(QString connectName READ connectName NOTIFY changed)
    Q_PROPERTY(QString trafficLine READ trafficLine NOTIFY changed)
    Q_PROPERTY(int currentTab READ currentTab NOTIFY changed)
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY changed)
    Q_PROPERTY(QObject *nodeTabStore READ nodeTabStore CONSTANT)
    Q_PROPERTY(QUrl nodeTabView READ nodeTabView CONSTANT)
    Q_PROPERTY(QObject *userTabStore READ userTabStore CONSTANT)
    Q_PROPERTY(QUrl userTabView READ userTabView CONSTANT)
public:
    using StoreOf::StoreOf;

    QString buttonText() const { return state().floatingButtonText; }
    QColor buttonColor() const { return QColor::fromRgba(state().floatingButtonColor); }
    bool switching() const { return state().isSwitchingProxy(); }
    bool connected() const { return state().session.vpnIsOpen; }
    QString connectName() const { return ScaffoldLook::connectName(switching(), connected()); }
    QString trafficLine() const;
    int currentTab() const { return state().currentTab; }
    /// [{label, icon, color}] for tab 0 ("节点") and tab 1 ("我的").
    QVariantList tabs() const;
    QObject *nodeTabStore() const { return m_page->tab(0).store; }
    QUrl nodeTabView() const { return m_page->tab(0).view; }
    QObject *userTabStore() const { return m_page->tab(1).store; }
    QUrl userTabView() const { return m_page->tab(1).view; }

    Q_INVOKABLE void pressTab(int index);
    /// The connect button: connects with the selected node, or disconnects.
    Q_INVOKABLE void pressConnect();
};
