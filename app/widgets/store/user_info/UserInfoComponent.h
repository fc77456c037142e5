#pragma once

#include "framework/Effect.h"
#include "framework/Reducer.h"
#include "widgets/store/user_info/UserInfoState.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

class PageBase;
class Settings;

/// The account card as a component. A host page keeps a `UserInfoState` member, mounts it with
/// `addComponent<UserInfoState>(connector, buildUserInfoReducer(), buildUserInfoEffect())` and
/// hands its view a `UserInfoCardModel` (the card's QML face) for `UserInfoCard.qml`.
Reducer<UserInfoState> buildUserInfoReducer();
Effect<UserInfoState> buildUserInfoEffect();

/// The card's first state: the remembered password visibility (the user setting
/// "userInfoShowRawPassword"), the host's session, page and redemption field.
UserInfoState initialUserInfo(const Settings *settings, const SessionData &session, QString fromPage,
                              RedeemCodeField *field = nullptr);

/// What the card shows, from its state.
namespace UserInfoLook {
inline constexpr const char *hiddenPassword = "*******";
/// The second line: the traffic cycle for a real account, else "临时密码: " and the password
/// or seven asterisks.
QString secondLine(const UserInfoState &s);
/// Whether the second line is the temporary password (with its eye and toggle).
bool hasPasswordLine(const UserInfoState &s);
/// Only with the store switched on (`global_entry_product`).
bool showsButton(const UserInfoState &s);
/// "用兑换码" on the product home, else the user's store label.
QString buttonText(const UserInfoState &s);
} // namespace UserInfoLook

/// The card's QML face, owned by the host's store: its properties follow the host page's state,
/// its invokables dispatch the card's actions on that page.
class UserInfoCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page that shows the card")
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString secondLine READ secondLine NOTIFY changed)
    Q_PROPERTY(bool passwordLine READ passwordLine NOTIFY changed)
    Q_PROPERTY(bool passwordShown READ passwordShown NOTIFY changed)
    Q_PROPERTY(QString vipTimeText READ vipTimeText NOTIFY changed)
    Q_PROPERTY(bool showButton READ showButton NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(bool onProductHome READ onProductHome NOTIFY changed)
public:
    UserInfoCardModel(PageBase *page, std::function<UserInfoState()> get, QObject *parent = nullptr);

    QString email() const;
    QString secondLine() const { return UserInfoLook::secondLine(m_get()); }
    bool passwordLine() const { return UserInfoLook::hasPasswordLine(m_get()); }
    bool passwordShown() const { return m_get().showRawPassword; }
    QString vipTimeText() const;
    bool showButton() const { return UserInfoLook::showsButton(m_get()); }
    QString buttonText() const { return UserInfoLook::buttonText(m_get()); }
    bool onProductHome() const;

    Q_INVOKABLE void togglePassword();
    Q_INVOKABLE void pressButton();
    Q_INVOKABLE void copyEmail();
    Q_INVOKABLE void copyPassword();

signals:
    void changed();

private:
    PageBase *m_page;
    std::function<UserInfoState()> m_get;
};
