#pragma once

#include "InviteState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "platform/UiServices.h"
#include "routers/Router.h"

#include <QUrl>
#include <QtQml/qqmlregistration.h>

class InviteStore;

/// The invite page ("/user/invite", "好友邀请"): the poster with the invite code and the link, the
/// invitation copied with a way to WeChat, the poster saved as a PNG file.
class UserInvitePage : public Page<InviteState> {
public:
    using Store = InviteStore;
    static constexpr const char *view = "qrc:/Pomarel/User/InviteView.qml";
    UserInvitePage(const Env &env, const RouteParams &params);
};

/// What the invite page shows.
namespace InviteLook {
/// Where a poster may be written: a local file ending in ".png" (the chooser's answer, checked).
QString posterPath(const QUrl &chosen);
/// The dialog after copying the invitation: the success header, "邀请内容已复制", the copied
/// text in its grey box and the WeChat button, whose press (key "yes") runs `openWechat` and
/// leaves the dialog open. It slides in from the bottom; a tap outside or the back key closes it.
DialogSpec copiedDialog(const QString &copiedText, std::function<void(const QString &)> openWechat);
} // namespace InviteLook

/// What InviteView.qml binds to.
class InviteStore : public StoreOf<UserInvitePage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(QString inviteCode READ inviteCode NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString linkRawText READ linkRawText NOTIFY changed)
    Q_PROPERTY(QString ruleText READ ruleText NOTIFY changed)
public:
    using StoreOf::StoreOf;
    QString inviteCode() const { return state().session.userString(QStringLiteral("invite_code")); }
    QString subtitle() const { return text("invite_subtitle_text"); }
    QString linkRawText() const { return text("invite_link_raw_text"); }
    QString ruleText() const { return text("invite_rule_text"); }

    Q_INVOKABLE void copyInviteLinkText();
    Q_INVOKABLE void copyInviteCode();
    Q_INVOKABLE void openBill();
    /// The path to write the poster to, or empty when the chooser's answer is not one.
    Q_INVOKABLE QString posterPath(const QUrl &chosen) const { return InviteLook::posterPath(chosen); }
    Q_INVOKABLE void posterSaved(bool ok);
    Q_INVOKABLE void back();

private:
    QString text(const char *key) const;
};
