#pragma once

#include "platform/TrayService.h"

#include <memory>

class QMenu;
class QSystemTrayIcon;

/// The tray icon and its context menu over QSystemTrayIcon and QMenu; check-box items are
/// checkable actions. Every menu rebuild replaces the actions, keyed by their item key. The menu is
/// attached to the icon, so the platform opens it on a right press by itself.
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

    QSystemTrayIcon *trayIcon() const { return m_icon.get(); }
    QMenu *menu() const { return m_menu.get(); }

private:
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};
