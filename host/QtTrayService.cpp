#include "host/QtTrayService.h"

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

QtTrayService::QtTrayService(QObject *parent)
    : TrayService(parent)
    , m_menu(std::make_unique<QMenu>())
    , m_icon(std::make_unique<QSystemTrayIcon>()) {
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Context)
            emit iconRightMouseDown();
        else if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit iconMouseDown();
    });
}

QtTrayService::~QtTrayService() = default;

bool QtTrayService::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtTrayService::setIcon(const QString &iconPath) {
    m_picture = QIcon(iconPath);
    if (m_picture.pixmap(QSize(22, 22)).isNull())
        qWarning("tray: no picture at %s", qPrintable(iconPath));
    refresh();
    m_icon->show();
}

void QtTrayService::setToolTip(const QString &text) {
    m_toolTip = text;
    refresh();
}

bool QtTrayService::isShown() const {
    return QSystemTrayIcon::isSystemTrayAvailable() && m_icon->isVisible();
}

void QtTrayService::setConnected(bool connected) {
    if (connected == m_connected)
        return;
    m_connected = connected;
    refresh();
}

void QtTrayService::refresh() {
    if (m_connected || m_picture.isNull()) {
        m_icon->setIcon(m_picture);
    } else {
        // The greyed picture the style makes for a disabled icon, at the sizes trays ask for.
        QIcon greyed;
        for (const int side : {16, 22, 24, 32, 48, 64})
            greyed.addPixmap(m_picture.pixmap(QSize(side, side), QIcon::Disabled));
        m_icon->setIcon(greyed);
    }
    const QString state = m_connected ? QStringLiteral("已连接") : QStringLiteral("已断开");
    m_icon->setToolTip(m_toolTip.isEmpty() ? state : m_toolTip + '\n' + state);
}

void QtTrayService::setContextMenu(const QList<TrayMenuItem> &items) {
    m_menu->clear();
    for (const TrayMenuItem &item : items) {
        if (item.kind == TrayMenuItem::Kind::separator) {
            m_menu->addSeparator();
            continue;
        }
        QAction *action = m_menu->addAction(item.label);
        action->setEnabled(!item.disabled);
        if (item.kind == TrayMenuItem::Kind::checkbox) {
            action->setCheckable(true);
            action->setChecked(item.checked);
        }
        const QString key = item.key;
        connect(action, &QAction::triggered, this, [this, key] { emit menuItemClicked(key); });
    }
}

void QtTrayService::popUpContextMenu() {
    // The menu is attached to the icon, and QSystemTrayIcon opens it by itself on the right press
    // that reports Context (the X11 tray pops it just before the report, Windows and the
    // StatusNotifier hosts show it themselves). Opening it here as well showed it twice; the
    // rebuild that precedes this call has already refreshed it, so nothing is left to do.
}

void QtTrayService::destroy() {
    m_icon->hide();
}
