#include "InviteEffect.h"

#include "InviteAction.h"
#include "common/Env.h"
#include "common/Logger.h"
#include "common/Tools.h"
#include "platform/SystemServices.h"
#include "platform/UiServices.h"
#include "InvitePage.h"
#include "widgets/user/shared/UserNav.h"

namespace {

using Ctx = Context<InviteState>;

Logger &log() {
    return Logger::of(QStringLiteral("/user/invite/effect"));
}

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
    auto open = dialogs->open(std::move(spec));
    co_await open;
}

bool _onCopyInviteLinkText(const Ctx &ctx) {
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

bool _onPosterSaved(const bool &ok, const Ctx &ctx) {
    Tools::showToast(ctx.env().toast, ok ? QStringLiteral("邀请海报已保存") : QStringLiteral("图片保存失败，请截图分享"));
    return true;
}

} // namespace

Effect<InviteState> buildInviteEffect() {
    return Effect<InviteState>()
        .on(InviteAction::copyInviteLinkText, &_onCopyInviteLinkText)
        .on(InviteAction::copyInviteCode, &_onCopyInviteCode)
        .on(InviteAction::openWechat, &_onOpenWechat)
        .on(InviteAction::openBill, &_onOpenBill)
        .on(InviteAction::posterSaved, &_onPosterSaved)
        .on(InviteAction::back, &UserNav::back<InviteState>);
}
