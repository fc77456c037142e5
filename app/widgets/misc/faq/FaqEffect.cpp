/*
 * Handles the FAQ page's two side effects: copying a question's answer to the clipboard with a
 * toast, and going back with the navigator.
 */
#include "FaqEffect.h"

#include "FaqAction.h"
#include "common/Env.h"
#include "common/Logger.h"
#include "common/Tools.h"
#include "platform/SystemServices.h"
#include "routers/Navigator.h"

namespace {

// The answer as shown (empty when the service sent none) goes to the clipboard.
bool _onCopyAnswer(const FaqItemRef &ref, const Context<FaqState> &ctx) {
    const FaqState s = ctx.state();
    QString answer;
    // A place outside the groups or their items copies an empty answer; the toast shows either
    // way, even without a clipboard.
    if (ref.groupIndex >= 0 && ref.groupIndex < s.groups.size() && ref.index >= 0 &&
        ref.index < s.groups[ref.groupIndex].items.size())
        answer = Tools::getStringValue(s.groups[ref.groupIndex].items[ref.index].record, {QStringLiteral("answer")});
    Logger::of(QStringLiteral("/misc/faq/effect")).log(QStringLiteral("_onCopyAnswer"));
    if (Clipboard *clipboard = ctx.env().platform.clipboard)
        clipboard->setText(answer);
    Tools::showToast(ctx.env().toast, QStringLiteral("已复制"));
    return true;
}

bool _onBack(const Context<FaqState> &ctx) {
    // Without a navigator the back press does nothing.
    if (Navigator *nav = ctx.env().navigator)
        nav->back();
    return true;
}

} // namespace

Effect<FaqState> buildFaqEffect() {
    return Effect<FaqState>().on(FaqAction::copyAnswer, &_onCopyAnswer).on(FaqAction::back, &_onBack);
}
