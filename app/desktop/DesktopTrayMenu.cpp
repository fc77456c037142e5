/*
 * Builds, installs and reacts to the desktop tray icon's context menu. initTrayMenu sets the icon,
 * installs the start-up menu and connects the tray's press and pick signals. After that, each
 * session change runs updateTrayMenu, which rebuilds the full menu from session facts with
 * buildMenu and installs it only when it differs from m_menu. A picked key is looked up in m_menu
 * and handed to handleTrayMenuItemClick, which starts proxy work, shows the window, broadcasts to
 * pages or ends the program. m_menu is the single copy that both the key lookup and the redraw
 * read.
 */
#include "desktop/DesktopTrayMenu.h"

#include "common/Clock.h"
#include "common/Kplatform.h"
#include "common/Logger.h"
#include "proxy/ProxyMode.h"
#include "proxy/ProxyService.h"
#include "common/Settings.h"
#include "common/Tools.h"
#include "ui/Assets.h"
#include "framework/Broadcaster.h"
#include "common/Env.h"
#include "platform/Preferences.h"
#include "platform/UiServices.h"
#include "platform/WindowManager.h"
#include "session/Session.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const Logger &log() {
    return Logger::of(QStringLiteral("/common/desktop/tray_menu"));
}
const Logger &mainLog() {
    return Logger::of(QStringLiteral("/main"));
}

TrayMenuItem makeItem(TrayMenuItem::Kind kind, const QString &key, const QString &label, bool checked,
                      bool disabled) {
    TrayMenuItem i;
    i.kind = kind;
    i.key = key;
    i.label = label;
    i.checked = checked;
    i.disabled = disabled;
    return i;
}
TrayMenuItem normal(const QString &key, const QString &label, bool disabled = false) {
    return makeItem(TrayMenuItem::Kind::normal, key, label, false, disabled);
}
TrayMenuItem checkbox(const QString &key, const QString &label, bool checked) {
    return makeItem(TrayMenuItem::Kind::checkbox, key, label, checked, false);
}
TrayMenuItem separator() {
    return makeItem(TrayMenuItem::Kind::separator, {}, {}, false, false);
}

// A text field of the user record, or `fallback` when it is missing, null or empty.
QString textOr(const QVariantMap &map, const QStringList &path, const QString &fallback) {
    const QString text = Tools::getStringValue(map, path);
    return text.isEmpty() ? fallback : text;
}

QString itemJson(const TrayMenuItem &item) {
    // The kind's integer value indexes this array, so the names must stay in the order of
    // TrayMenuItem's Kind values.
    static const char *kinds[] = {"normal", "checkbox", "separator"};
    QJsonObject o{{"key", item.key},
                  {"type", kinds[static_cast<int>(item.kind)]},
                  {"label", item.label},
                  {"checked", item.checked},
                  {"disabled", item.disabled}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

DesktopTrayMenu::DesktopTrayMenu(const Env &env, QObject *parent)
    : QObject(parent)
    , m_env(env) {
    // This is a default that the owner may replace. The exit path calls it last, after the window
    // was closed.
    quit = [] { QCoreApplication::exit(0); };
    // Without a session, updateTrayMenu always returns early, so the start-up menu stays.
    if (env.session)
        connect(env.session, &Session::changed, this, &DesktopTrayMenu::updateTrayMenu);
}

QList<TrayMenuItem> DesktopTrayMenu::initialMenu() {
    return {
        normal("loading", "初始化中", true),
        separator(),
        normal("reset_data", "异常修复"),
        normal("exit_app", "退出"),
    };
}

QList<TrayMenuItem> DesktopTrayMenu::buildMenu(const Facts &facts) {
    const QVariantMap &local = facts.localData;
    const qint64 mode = Tools::getIntValue(local, {"selectedProxyMode"}, 0);
    // An absent node id reads as 0, which disables the connect/disconnect line.
    const bool hasNode = Tools::getIntValue(local, {"selectedNode", "node_id"}, 0) != 0;

    QList<TrayMenuItem> items{
        normal("connect_status", QStringLiteral("Pomarel：") + (facts.vpnIsOpen ? "已连接" : "已断开"), true),
        normal("toggle_proxy", facts.vpnIsOpen ? "断开连接" : "点击连接", !hasNode),
        separator(),
        normal("current_node", "节点：" + textOr(local, {"selectedNode", "name"}, "未选择"), true),
        checkbox("switch_mode_1", ProxyMode::parseName(ProxyMode::smart) + "(推荐)",
                 mode == ProxyMode::smart),
        checkbox("switch_mode_3", ProxyMode::parseName(ProxyMode::global), mode == ProxyMode::global),
        checkbox("switch_mode_4", ProxyMode::parseName(ProxyMode::manual), mode == ProxyMode::manual),
        separator(),
        normal("account_email", "邮箱：" + textOr(local, {"user", "email"}, "加载中")),
        normal("account_flow", textOr(local, {"user", "flow_cycle_info_text"}, "流量信息：加载中")),
        normal("account_vip_time", textOr(local, {"user", "vip_time_text"}, "套餐信息：加载中")),
    };
    // The message line appears only for a positive count, so the lines after it shift down by one
    // when it is present.
    if (facts.unreadCount > 0)
        items << normal("account_message", "未读消息：" + QString::number(facts.unreadCount));
    items << normal("sync_time", "同步时间：" + textOr(facts.imageTextData, {"server_time"}, "加载中"), true)
          << separator() << normal("show_window", "显示主界面") << normal("exit_app", "退出");
    return items;
}

// m_menu is stored even without a tray, so the key lookup and the equality check in updateTrayMenu
// always see the last menu built.
void DesktopTrayMenu::setMenu(const QList<TrayMenuItem> &items) {
    m_menu = items;
    if (m_env.platform.tray)
        m_env.platform.tray->setContextMenu(m_menu);
}

void DesktopTrayMenu::showWindow() {
    if (m_env.platform.window)
        m_env.platform.window->show();
}

void DesktopTrayMenu::initTrayMenu() {
    TrayService *tray = m_env.platform.tray;
    if (!tray)
        return;
    log().log("initTrayMenu..");
    // The names the pages use; the picture itself ships as a resource.
    tray->setIcon(Assets::localPath(Kplatform::isWindows() ? QStringLiteral("assets/images/tray_icon.ico")
                                                           : QStringLiteral("assets/images/tray_icon.png")));
    setMenu(initialMenu());
    // UniqueConnection keeps a second initTrayMenu call from handling each press or pick twice.
    connect(tray, &TrayService::iconMouseDown, this, &DesktopTrayMenu::onTrayIconMouseDown,
            Qt::UniqueConnection);
    connect(tray, &TrayService::iconRightMouseDown, this, &DesktopTrayMenu::onTrayIconRightMouseDown,
            Qt::UniqueConnection);
    connect(tray, &TrayService::menuItemClicked, this, &DesktopTrayMenu::onTrayMenuItemClick,
            Qt::UniqueConnection);
    log().log("TrayMenu inited.");
}

void DesktopTrayMenu::updateTrayMenu() {
    const SessionData *session = m_env.session ? &m_env.session->value() : nullptr;
    // A count of zero passes this check; only an absent count stops it. Until then the start-up
    // menu stays installed.
    if (!m_env.platform.tray || !session || !session->unreadCount)
        return;
    // This flag is set before the equality check, so it turns true even when the rebuilt menu
    // matches the installed one.
    m_trayMenuReady = true;
    const QList<TrayMenuItem> menu = buildMenu({
        .vpnIsOpen = session->vpnIsOpen,
        .localData = session->local,
        .unreadCount = *session->unreadCount,
        .imageTextData = session->imageTexts,
    });
    // When nothing changed, the tray is not handed the menu again on each session change.
    if (menu == m_menu)
        return;
    log().log("updateTrayMenu..");
    setMenu(menu);
    log().log("TrayMenu updated.");
}

// The item is taken by value, so the coroutine frame keeps its own copy across the waits in the
// exit path.
QCoro::Task<> DesktopTrayMenu::handleTrayMenuItemClick(TrayMenuItem item) {
    if (!m_env.platform.tray)
        co_return;
    log().log("click: " + itemJson(item));
    const QString &key = item.key;
    ProxyService *proxy = m_env.proxy;

    // The connection state is read from the proxy at click time, not from the menu label. A stale
    // label therefore still toggles the right way.
    if (key == "toggle_proxy") {
        if (!proxy)
            co_return;
        // Kept, not awaited: the menu stays responsive while the host works.
        if (proxy->vpnIsOpen())
            m_tasks.keep(proxy->stopProxy());
        else
            m_tasks.keep([](ProxyService *p) -> QCoro::Task<> { co_await p->startProxy(); }(proxy));
    } else if (key == "switch_mode_1" || key == "switch_mode_3" || key == "switch_mode_4") {
        // The mode number is the key's last character: "switch_mode_3" gives 3.
        if (proxy)
            proxy->handleSettingsSetProxyMode(key.right(1).toInt());
    } else if (key == "account_email" || key == "account_flow" || key == "account_vip_time") {
        showWindow();
        // Every live page receives TrayAction::showAccount; the pages decide which of them acts on
        // it.
        if (m_env.broadcaster)
            m_env.broadcaster->broadcast(Action(TrayAction::showAccount));
    } else if (key == "account_message") {
        showWindow();
        // Without openRoute, only the window is shown.
        if (openRoute)
            openRoute(QStringLiteral("/user/message"));
    } else if (key == "show_window") {
        showWindow();
    } else if (key == "reset_data") {
        if (Preferences *prefs = m_env.platform.preferences) {
            // A failed clear is only logged; the caches are still cleared and the toast is still
            // shown.
            if (!prefs->clear())
                log().log("异常修复: 清除本地数据失败");
        }
        if (m_env.settings)
            m_env.settings->clearCaches();
        showWindow();
        Tools::showToast(m_env.toast, QStringLiteral("已重置修复数据，请退出后重新打开软件"));
    } else if (key == "exit_app") {
        // The guard detects this object being destroyed while suspended at the stop or the sleep,
        // before m_env or quit would be touched again.
        QPointer<DesktopTrayMenu> self(this);
        if (proxy) {
            // Unlike the toggle, the stop is awaited, so the proxy is stopped before the window
            // closes and quit runs.
            QCoro::Task<> stop = proxy->stopProxy();
            co_await stop;
        }
        if (!self)
            co_return;
        // After the stop completes, this waits exitDelayMs (310 ms) on the environment's clock.
        co_await m_env.clock->sleep(exitDelayMs);
        if (!self)
            co_return;
        if (m_env.platform.window)
            m_env.platform.window->close();
        // With quit cleared, the window closes but the process keeps running.
        if (quit)
            quit();
    }
}

void DesktopTrayMenu::onTrayIconMouseDown() {
    mainLog().log("onTrayIconMouseDown");
    // A left press only brings up the window; the menu opens on a right press.
    showWindow();
}

void DesktopTrayMenu::onTrayIconRightMouseDown() {
    mainLog().log("onTrayIconRightMouseDown");
    // The menu is rebuilt only after the first full build. Before that, the start-up menu pops up
    // as installed.
    if (m_trayMenuReady)
        updateTrayMenu();
    if (m_env.platform.tray)
        m_env.platform.tray->popUpContextMenu();
}

void DesktopTrayMenu::onTrayMenuItemClick(const QString &key) {
    mainLog().log("onTrayMenuClick: " + key);
    // Separators have empty keys and are skipped. A key that is not in the current m_menu is
    // ignored.
    auto it = std::find_if(m_menu.cbegin(), m_menu.cend(), [&](const TrayMenuItem &i) {
        return i.kind != TrayMenuItem::Kind::separator && i.key == key;
    });
    if (it == m_menu.cend())
        return;
    // The item is copied because a session change during the handler can replace m_menu and leave
    // the iterator dangling.
    const TrayMenuItem item = *it;
    // Runs synchronously up to its first wait; only "exit_app" waits, and nothing is left to redraw then.
    handleTrayMenuItemClick(item);
    // The tray flips a check item's mark itself when it is picked; the mark must show the stored
    // mode instead, so the menu is set again from the current state.
    if (item.kind == TrayMenuItem::Kind::checkbox) {
        if (m_trayMenuReady)
            updateTrayMenu();
        // updateTrayMenu returns early when the rebuilt menu equals m_menu, so this call
        // reinstalls the menu anyway to undo the mark the tray flipped.
        setMenu(m_menu);
    }
}
