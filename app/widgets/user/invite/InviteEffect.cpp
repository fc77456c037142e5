/*
 * Carries out the invite page's actions: copying the invitation or the invite code, opening
 * WeChat, going to the bill page and writing the drawn poster to a PNG file. Each handler here
 * returns true. Work that waits on a dialog, the URL opener or the disk runs as a coroutine
 * spawned on the context. After an await, these coroutines check ctx.alive() before acting on the
 * page. Saving resolves the chooser's URL through InviteLook::posterPath, asks before replacing an
 * existing file, then writes through QSaveFile.
 */
#include "InviteEffect.h"

#include "InviteAction.h"
#include "InvitePage.h"
#include "common/Env.h"
#include "common/Logger.h"
#include "common/Tools.h"
#include "platform/SystemServices.h"
#include "platform/UiServices.h"
#include "InvitePage.h"
#include "widgets/user/shared/UserNav.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

using Ctx = Context<InviteState>;

Logger &log() {
    return Logger::of(QStringLiteral("/user/invite/effect"));
}

// Without a clipboard service the copy is skipped silently; the callers still show their dialog or
// toast.
void copy(const Ctx &ctx, const QString &text) {
    if (Clipboard *clipboard = ctx.env().platform.clipboard)
        clipboard->setText(text);
}

QCoro::Task<> openWechat(Ctx ctx) {
    UrlOpener *opener = ctx.env().platform.urlOpener;
    if (!opener)
        co_return;
    const QString address = QStringLiteral("weixin://");
    auto can = opener->canOpen(address);
    // The probe's answer only decides the "正在跳转.." toast; the open below is attempted even when
    // canOpen reports false, and only its failure gives the fallback toast.
    if (co_await can && ctx.alive())
        Tools::showToast(ctx.env().toast, QStringLiteral("正在跳转.."));
    auto open = opener->open(address);
    const bool opened = co_await open;
    if (!opened && ctx.alive())
        Tools::showToast(ctx.env().toast, QStringLiteral("无法打开微信，请手动尝试"));
}

QCoro::Task<> copiedDialog(Ctx ctx, QString text) {
    DialogService *dialogs = ctx.env().dialogs;
    if (!dialogs)
        co_return;
    // The WeChat button opens WeChat and leaves the dialog open; only a dismissal ends it.
    DialogSpec spec = InviteLook::copiedDialog(text, [ctx](const QString &) { ctx.spawn(openWechat(ctx)); });
    // The await ends only on dismissal; each press of the WeChat button spawns a fresh openWechat
    // from the callback instead.
    auto open = dialogs->open(std::move(spec));
    co_await open;
}

bool _onCopyInviteLinkText(const Ctx &ctx) {
    // The text is copied before the dialog opens, so it is on the clipboard even if no dialog
    // service exists.
    const QString text = Tools::getStringValue(ctx.state().session.imageTexts, {QStringLiteral("invite_link_text")});
    log().log(QStringLiteral("_onCopyInviteLinkText"));
    copy(ctx, text);
    ctx.spawn(copiedDialog(ctx, text));
    return true;
}

bool _onCopyInviteCode(const Ctx &ctx) {
    const QString code = ctx.state().session.userString(QStringLiteral("invite_code"));
    copy(ctx, code);
    Tools::showToast(ctx.env().toast, QStringLiteral("已复制: ") + code);
    return true;
}

bool _onOpenWechat(const Ctx &ctx) {
    ctx.spawn(openWechat(ctx));
    return true;
}

bool _onOpenBill(const Ctx &ctx) {
    ctx.spawn(UserNav::open(ctx.env().navigator, QStringLiteral("/user/bill")));
    return true;
}

// QSaveFile replaces the target only on commit, so a failed encode leaves an existing file as it
// was; the && chain stops at the first failure.
bool writePng(const QString &path, const QImage &image) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

/// Whether the user lets an existing file go. The chooser is told not to ask, because it would ask
/// about the name as typed, before it adds the suffix: this one question sees the final name.
QCoro::Task<bool> mayReplace(Ctx ctx, QString path) {
    DialogService *dialogs = ctx.env().dialogs;
    if (!dialogs)
        co_return false;
    DialogSpec spec;
    spec.header = DialogSpec::Header::warning;
    spec.title = QStringLiteral("文件已存在");
    spec.body = QStringLiteral("“%1”已存在，要替换它吗？").arg(QFileInfo(path).fileName());
    spec.yesText = QStringLiteral("替换");
    spec.noText = QStringLiteral("取消");
    spec.dismissOnTapOutside = true;
    spec.dismissOnBackKey = true;
    auto open = dialogs->open(spec);
    const QString key = co_await open;
    // A tap outside or the back key yields a key other than "yes" and counts as refusal, as does a
    // page that closed while the dialog was open.
    co_return ctx.alive() && key == QLatin1String("yes");
}

QCoro::Task<> savePoster(Ctx ctx, PosterFile file) {
    const QString path = InviteLook::posterPath(file.chosen);
    // Checked before the path, so a drawing failure gets its own message even when the chooser's
    // answer is also unusable.
    if (file.image.isNull()) {
        Tools::showToast(ctx.env().toast, QStringLiteral("邀请海报生成失败，请截图分享"));
        co_return;
    }
    if (path.isEmpty()) {
        Tools::showToast(ctx.env().toast, QStringLiteral("图片保存失败，请截图分享"));
        co_return;
    }
    const QFileInfo existing(path);
    // Only an existing non-directory asks; a directory at that path falls through to writePng,
    // whose open fails and gives the failure toast.
    if (existing.exists() && !existing.isDir()) {
        auto ask = mayReplace(ctx, path);
        if (!co_await ask)
            co_return;
    }
    const bool saved = writePng(path, file.image);
    log().log(QStringLiteral("_onSavePoster: ") + (saved ? QStringLiteral("saved") : QStringLiteral("failed")));
    Tools::showToast(ctx.env().toast,
                     saved ? QStringLiteral("邀请海报已保存") : QStringLiteral("图片保存失败，请截图分享"));
}

bool _onSavePoster(const PosterFile &file, const Ctx &ctx) {
    ctx.spawn(savePoster(ctx, file));
    return true;
}

} // namespace

Effect<InviteState> buildInviteEffect() {
    return Effect<InviteState>()
        .on(InviteAction::copyInviteLinkText, &_onCopyInviteLinkText)
        .on(InviteAction::copyInviteCode, &_onCopyInviteCode)
        .on(InviteAction::openWechat, &_onOpenWechat)
        .on(InviteAction::openBill, &_onOpenBill)
        .on(InviteAction::savePoster, &_onSavePoster)
        .on(InviteAction::back, &UserNav::back<InviteState>);
}
