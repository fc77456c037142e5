#pragma once

#include "InviteState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "platform/UiServices.h"
#include "routers/Router.h"

#include <QDateTime>
#include <QImage>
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
/// Where a poster may be written: the chooser's answer when it is a local file (the chooser adds
/// the ".png" suffix itself, before anything is checked); empty otherwise.
QString posterPath(const QUrl &chosen);
/// The dialog after copying the invitation: the success header, "邀请内容已复制", the copied
/// text in its grey box and the WeChat button, whose press (key "yes") runs `openWechat` and
/// leaves the dialog open. It slides in from the bottom; a tap outside or the back key closes it.
DialogSpec copiedDialog(const QString &copiedText, std::function<void(const QString &)> openWechat);
/// The file the chooser offers first: a name with the local time in `pictures` when that folder
/// exists, else in `home`.
QUrl posterSuggestion(const QString &pictures, const QString &home, const QDateTime &now);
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
    Q_PROPERTY(QUrl posterSuggestion READ posterSuggestion NOTIFY changed)
public:
    using StoreOf::StoreOf;
    QString inviteCode() const { return state().session.userString(QStringLiteral("invite_code")); }
    QString subtitle() const { return text("invite_subtitle_text"); }
    QString linkRawText() const { return text("invite_link_raw_text"); }
    QString ruleText() const { return text("invite_rule_text"); }
    QUrl posterSuggestion() const { return state().posterSuggestion; }

    Q_INVOKABLE void copyInviteLinkText();
    Q_INVOKABLE void copyInviteCode();
    Q_INVOKABLE void openBill();
    /// The poster as drawn (null when drawing failed) goes to the file the chooser named.
    Q_INVOKABLE void savePoster(const QUrl &chosen, const QVariant &image);
    Q_INVOKABLE void back();

private:
    QString text(const char *key) const;
};
