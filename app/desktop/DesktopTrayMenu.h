#pragma once

#include "common/TaskKeeper.h"
#include "platform/TrayService.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>

struct Env;

/// What the tray asks of the pages (the home scaffold handles it).
enum class TrayAction {
    showAccount, // the account lines were picked: show the "我的" tab
};

/// The tray icon's context menu on desktop: connection state, node, modes and account lines, and
/// the way out of the program (closing the window only hides it). It follows the session, so the
/// menu always shows the connection and account as they are. Without a tray service (mobile, web)
/// every operation does nothing.
class DesktopTrayMenu : public QObject {
    Q_OBJECT
public:
    static constexpr int exitDelayMs = 310;

    explicit DesktopTrayMenu(const Env &env, QObject *parent = nullptr);

    /// What the menu is built from, read from the session.
    struct Facts {
        bool vpnIsOpen = false;
        QVariantMap localData; // selectedProxyMode, selectedNode, user
        qint64 unreadCount = 0;
        QVariantMap imageTextData; // server_time
    };
    /// The start-up menu: a loading line, repair and quit.
    static QList<TrayMenuItem> initialMenu();
    /// The full menu for these facts.
    static QList<TrayMenuItem> buildMenu(const Facts &facts);

    void initTrayMenu();
    /// Rebuilds and installs the full menu, once the first global data arrived (the unread count is
    /// known); before that the start-up menu stays.
    void updateTrayMenu();
    /// Acts on a picked item. Completes when the action's own work is done (for "exit_app", once
    /// the proxy stopped and the program was told to end).
    QCoro::Task<> handleTrayMenuItemClick(TrayMenuItem item);
    bool trayMenuReady() const { return m_trayMenuReady; }
    const QList<TrayMenuItem> &currentMenu() const { return m_menu; }

    // The tray's own events: left press, right press, a picked item (by key).
    void onTrayIconMouseDown();
    void onTrayIconRightMouseDown();
    void onTrayMenuItemClick(const QString &key);

    /// Ends the process; the default asks the application's event loop to exit.
    std::function<void()> quit;
    /// Opens a route from the scaffold's page ("/user/message"); filled by the composition root.
    std::function<void(const QString &path)> openRoute;

private:
    void setMenu(const QList<TrayMenuItem> &items);
    void showWindow();

    const Env &m_env;
    TaskKeeper m_tasks;
    bool m_trayMenuReady = false;
    QList<TrayMenuItem> m_menu;
};
