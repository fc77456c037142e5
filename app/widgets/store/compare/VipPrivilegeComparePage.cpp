/*
 * Sets up the privilege comparison page. Its state is a copy of the session, taken at construction
 * and afterwards passed to followSession. The store reads the picture key and the note text from
 * that session's imageTexts. The only action, back, pops the navigator when one is present.
 */
#include "VipPrivilegeComparePage.h"

#include "common/Env.h"
#include "common/Tools.h"
#include "routers/Navigator.h"
#include "ui/RemoteImages.h"

namespace {

enum class CompareAction { back };

bool _onBack(const Context<CompareState> &ctx) {
    if (Navigator *nav = ctx.env().navigator)
        nav->back();
    return true;
}

CompareState initial(const Env &env) {
    // Without a session service the page starts from a default SessionData, so the store's reads
    // start from empty texts.
    return CompareState{.session = env.session ? env.session->value() : SessionData{}};
}

} // namespace

VipPrivilegeComparePage::VipPrivilegeComparePage(const Env &env, const RouteParams &)
    : Page<CompareState>(env, initial(env), Reducer<CompareState>().followSession(&CompareState::session),
                         Effect<CompareState>().on(CompareAction::back, &_onBack)) {}

QUrl CompareStore::image() const {
    return ImageRule::url(state().session.imageTexts.value(QStringLiteral("privilege_compare_image")), {});
}

QString CompareStore::preferText() const {
    return Tools::getStringValue(state().session.imageTexts, {QStringLiteral("payment_prefer_text")});
}

void CompareStore::back() {
    dispatch(Action(CompareAction::back));
}
