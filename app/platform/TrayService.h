#pragma once

#include <QList>
#include <QObject>
#include <QString>

/// One keyed entry of the tray's context menu.
struct TrayMenuItem {
    enum class Kind { normal, checkbox, separator };
    Kind kind = Kind::normal;
    QString key;
    QString label;
    bool checked = false;
    bool disabled = false;
    bool operator==(const TrayMenuItem &) const = default;
};

/// Tray icon with a tooltip and a context menu of keyed items.
class TrayService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isAvailable() const = 0;
    /// `iconPath` is a resource (":/...") or a file path.
    virtual void setIcon(const QString &iconPath) = 0;
    virtual void setToolTip(const QString &text) = 0;
    virtual void setContextMenu(const QList<TrayMenuItem> &items) = 0;
    /// Opens the menu, unless the platform already opens it on the same right press.
    virtual void popUpContextMenu() = 0;
    virtual void destroy() = 0;

signals:
    void iconMouseDown();
    void iconRightMouseDown();
    void menuItemClicked(const QString &key);
};
