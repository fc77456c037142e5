#pragma once

#include "platform/TrayService.h"

#include <QIcon>
#include <memory>

class QMenu;
class QSystemTrayIcon;

/// The tray icon and its context menu over QSystemTrayIcon and QMenu; check-box items are
/// checkable actions. Every menu rebuild replaces the actions, keyed by their item key. The menu is
/// attached to the icon, so the platform opens it on a right press by itself. The icon and the
/// tooltip also show whether the local proxy runs: the picture App sets while connected, a greyed
/// copy of it while disconnected, and the state on the tooltip's second line.
class QtTrayService : public TrayService {
    Q_OBJECT
public:
    explicit QtTrayService(QObject *parent = nullptr);
    ~QtTrayService() override;

    bool isAvailable() const override;
    void setIcon(const QString &iconPath) override;
    void setToolTip(const QString &text) override;
    void setContextMenu(const QList<TrayMenuItem> &items) override;
    void popUpContextMenu() override;
    void destroy() override;

    /// Whether a tray host shows the icon now (false with no tray host at all).
    bool isShown() const;
    /// The local proxy's run state, as the host last reported it to App.
    void setConnected(bool connected);
    bool isConnected() const { return m_connected; }

    QSystemTrayIcon *trayIcon() const { return m_icon.get(); }
    QMenu *menu() const { return m_menu.get(); }

private:
    void refresh();

    QIcon m_picture;
    QString m_toolTip;
    bool m_connected = false;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};
