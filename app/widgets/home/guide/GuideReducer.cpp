/*
 * Guide reducer: records the page the pager moved to and keeps the session slot in step with the
 * shared session.
 */
#include "GuideReducer.h"

#include "GuideAction.h"
#include "common/Logger.h"

namespace {

GuideState _slideToPage(const GuideState &state, const int &index) {
    Logger::of(QStringLiteral("/home/guide/reducer")).log(QStringLiteral("slideToPage: %1").arg(index));
    GuideState next = state;
    next.currentPage = index;
    return next;
}

} // namespace

Reducer<GuideState> buildGuideReducer() {
    return Reducer<GuideState>()
        .on(GuideAction::slideToPage, &_slideToPage)
        .followSession(&GuideState::session);
}
