/*
 * Builds the not-found page with an empty reducer and the back-press effect. The store only
 * dispatches pressBack.
 */
#include "NotFoundPage.h"

#include "NotFoundAction.h"
#include "NotFoundEffect.h"

NotFoundPage::NotFoundPage(const Env &env, const RouteParams &)
    : Page<NotFoundState>(env, NotFoundState{}, Reducer<NotFoundState>(), buildNotFoundEffect()) {}

void NotFoundStore::pressBack() {
    dispatch(NotFoundActionCreator::pressBack());
}
