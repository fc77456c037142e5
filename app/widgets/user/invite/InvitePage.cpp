/*
 * Builds the invite page from an initial state holding the poster suggestion, a reducer that only
 * follows the session, and the invite effect. The InviteLook helpers turn the file chooser's
 * answer into a writable path, describe the copied-invitation dialog and make the suggested file
 * name. The store's invokables only wrap their arguments into InviteAction values and dispatch
 * them.
 */
#include "InvitePage.h"

#include "InviteAction.h"
#include "InviteEffect.h"
#include "common/Clock.h"
#include "common/Env.h"
#include "common/Tools.h"

#include <QDir>
#include <QStandardPaths>

namespace {

InviteState initialState(const Env &env) {
    // A clock in the environment, when set, gives the time in the suggested name; otherwise the
    // system time does. The suggestion is fixed once, when the page opens.
    const qint64 nowMs = env.clock ? env.clock->nowMs() : QDateTime::currentMSecsSinceEpoch();
    return InviteState{
        .posterSuggestion =
            InviteLook::posterSuggestion(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                         QDir::homePath(), QDateTime::fromMSecsSinceEpoch(nowMs)),
    };
}

} // namespace

UserInvitePage::UserInvitePage(const Env &env, const RouteParams &)
    : Page<InviteState>(env, initialState(env), Reducer<InviteState>().followSession(&InviteState::session),
                        buildInviteEffect()) {}

namespace InviteLook {

QString posterPath(const QUrl &chosen) {
    QString path;
    if (chosen.isLocalFile())
        path = chosen.toLocalFile();
    // Qt 6.4's own chooser hands a typed name back as a bare absolute path, without "file:"; a
    // '#' or '?' in that name has cut it short, so it is not the file the user named.
    else if (chosen.scheme().isEmpty() && chosen.host().isEmpty() && !chosen.hasQuery() && !chosen.hasFragment() &&
             chosen.path().startsWith(QLatin1Char('/')))
        path = chosen.path();
    // A path ending in "/" names a folder, so it is refused as well.
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return {};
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

QUrl posterSuggestion(const QString &pictures, const QString &home, const QDateTime &now) {
    // An empty or missing pictures folder falls back to home.
    const QString folder = !pictures.isEmpty() && QDir(pictures).exists() ? pictures : home;
    const QString name = QStringLiteral("Pomarel邀请海报-%1.png").arg(now.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    return QUrl::fromLocalFile(QDir(folder).filePath(name));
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

void InviteStore::savePoster(const QUrl &chosen, const QVariant &image) {
    // qvariant_cast yields a null QImage when the variant holds no image, which the effect reports
    // as a drawing failure.
    dispatch(InviteActionCreator::savePoster(PosterFile{.chosen = chosen, .image = qvariant_cast<QImage>(image)}));
}

void InviteStore::back() {
    dispatch(InviteActionCreator::back());
}
