#pragma once

#include "UserState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "platform/UiServices.h"
#include "routers/Router.h"
#include "widgets/store/user_info/UserInfoComponent.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class UserHomeStore;

/// The user home ("/user/home", tab 1 of the scaffold, "我的"): the account card, the menu the
/// service switches and partly supplies, the unread bell, the version and download entries.
class UserHomePage : public Page<UserState> {
public:
    using Store = UserHomeStore;
    static constexpr const char *view = "qrc:/Pomarel/User/UserHomeView.qml";
    UserHomePage(const Env &env, const RouteParams &params);
};

/// What the user home shows, from the session.
namespace UserHomeLook {
/// Signed in: the user record's "email" is a non-empty text.
bool signedIn(const QVariantMap &user);
/// The bell's badge: empty for no unread message, "99+" above 99.
QString badgeText(qint64 unread);
/// The menu cards in order, each {key, rows}; a card without rows is left out. A row is
/// {kind, icon, title, hint, hintSpace, gift, giftText, arrow, redDot, action, route, entry}
/// where action is "route", "entry", "about", "version" or "download".
QVariantList cards(const SessionData &s);
/// The Material glyph name for a menu icon name ("invite_icon" → "card_giftcard"); empty when
/// this program has no picture for it.
QString iconGlyph(const QString &menuIcon);
/// The version record of the last global data ("data" → "app_version_data"); empty when absent.
QVariantMap versionData(const QVariantMap &apiBody);
/// The update dialog, or none when no update is offered ("当前已经是最新版本").
std::optional<DialogSpec> versionDialog(const QVariantMap &versionData);
/// Whether a service-supplied address may be handed to the system: web pages and the few
/// application schemes the service links to, never local resources.
bool openableAddress(const QString &address);
/// The in-app web page's location for a service entry's title and address (both encoded).
QString webviewLocation(const QString &title, const QString &address);
} // namespace UserHomeLook

/// What UserHomeView.qml binds to.
class UserHomeStore : public StoreOf<UserHomePage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(bool bellVisible READ bellVisible NOTIFY changed)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY changed)
    Q_PROPERTY(UserInfoCardModel *userInfo READ userInfo CONSTANT)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QString serverTime READ serverTime NOTIFY changed)
    Q_PROPERTY(int refreshEnds READ refreshEnds NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QString versionText READ versionText NOTIFY changed)
    Q_PROPERTY(bool serviceUnreachable READ serviceUnreachable NOTIFY changed)
public:
    explicit UserHomeStore(UserHomePage *page);
    bool signedIn() const { return UserHomeLook::signedIn(state().session.user()); }
    bool bellVisible() const { return state().session.visible(QStringLiteral("mine_entry_message")); }
    QString badgeText() const { return UserHomeLook::badgeText(state().session.unreadCount.value_or(0)); }
    UserInfoCardModel *userInfo() const { return m_userInfo; }
    QVariantList cards() const { return UserHomeLook::cards(state().session); }
    QString serverTime() const;
    int refreshEnds() const { return state().refreshEnds; }
    bool dark() const { return state().session.dark; }
    QString versionText() const;
    /// The service did not answer the latest global data request: the page says so and offers
    /// the refresh (`pullToRefresh`) as a button.
    bool serviceUnreachable() const { return state().session.serviceUnreachable; }

    /// A menu row as `cards` gave it.
    Q_INVOKABLE void pressRow(const QVariantMap &row);
    Q_INVOKABLE void pressBell();
    Q_INVOKABLE void pullToRefresh();
    Q_INVOKABLE void toggleTheme();

private:
    UserInfoCardModel *m_userInfo;
};
