#pragma once

#include "MineState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "routers/Router.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// What the "我的" tab shows for a user record.
namespace MineLook {
/// The account line: the e-mail, or "设备账号" for an account without one.
QString accountTitle(const QVariantMap &user);
/// [{label, value}] of the plan: level, time and traffic; lines without a value are left out.
QVariantList planLines(const QVariantMap &user);
/// [{icon, title, hint, route}] of the account and help rows: binding only for a temporary
/// (device) account, the password change only for a real one.
QVariantList menuRows(const QVariantMap &user);
} // namespace MineLook

class MineStore;

/// Tab 1 of the scaffold until the user home lands: the account's e-mail and plan lines.
class UserMinePage : public Page<MineState> {
public:
    using Store = MineStore;
    static constexpr const char *view = "qrc:/Pomarel/Home/MineView.qml";
    UserMinePage(const Env &env, const RouteParams &params);
};

/// What MineView.qml binds to.
class MineStore : public StoreOf<UserMinePage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString accountTitle READ accountTitle NOTIFY changed)
    Q_PROPERTY(QString accountSubtitle READ accountSubtitle NOTIFY changed)
    Q_PROPERTY(QVariantList planLines READ planLines NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QVariantList menuRows READ menuRows NOTIFY changed)
    Q_PROPERTY(QString versionText READ versionText NOTIFY changed)
public:
    using StoreOf::StoreOf;
    QString title() const { return QStringLiteral("我的"); }
    QString accountTitle() const;
    QString accountSubtitle() const;
    QVariantList planLines() const;
    bool dark() const;
    QString versionText() const;
    QVariantList menuRows() const;
    Q_INVOKABLE void toggleTheme();
    Q_INVOKABLE void openMenu(const QString &route);
};
