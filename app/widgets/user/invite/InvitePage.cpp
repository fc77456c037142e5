#include "InvitePage.h"

#include "InviteAction.h"
#include "InviteEffect.h"
#include "common/Tools.h"


UserInvitePage::UserInvitePage(const Env &env, const RouteParams &)
    : Page<InviteState>(env, InviteState{}, Reducer<InviteState>().followSession(&InviteState::session),
                        buildInviteEffect()) {}

namespace InviteLook {

QString posterPath(const QUrl &chosen) {
    if (!chosen.isLocalFile())
        return {};
    QString path = chosen.toLocalFile();
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return {};
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    return path;
}

DialogSpec copiedDialog(const QString &copiedText, std::function<void(const QString &)> openWechat) {
    DialogSpec spec;
    spec.header = DialogSpec::Header::success;
    spec.bodyComponent = QUrl(QStringLiteral("qrc:/Pomarel/User/InviteCopiedBody.qml"));
    spec.bodyProperties = {{QStringLiteral("copiedText"), copiedText}};
    spec.buttons = DialogSpec::Buttons::none; // the body's own WeChat button
    spec.staysOpenOn = {QStringLiteral("yes")};
    spec.onStayingPress = std::move(openWechat);
    spec.entry = DialogSpec::Entry::fromBottom;
    spec.dismissOnTapOutside = true;
    spec.dismissOnBackKey = true;
    return spec;
}

} // namespace InviteLook

QString InviteStore::text(const char *key) const {
    return Tools::getStringValue(state().session.imageTexts, {QString::fromLatin1(key)});
}

void InviteStore::copyInviteLinkText() {
    dispatch(InviteActionCreator::copyInviteLinkText());
}

void InviteStore::copyInviteCode() {
    dispatch(InviteActionCreator::copyInviteCode());
}

void InviteStore::openBill() {
    dispatch(InviteActionCreator::openBill());
}

void InviteStore::posterSaved(bool ok) {
    dispatch(InviteActionCreator::posterSaved(ok));
}

void InviteStore::back() {
    dispatch(InviteActionCreator::back());
}
