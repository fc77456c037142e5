/*
 * Builds the splash page from an empty state and serves the store's picture address, naming the
 * picture by the session's theme.
 */
#include "SplashPage.h"

#include "SplashEffect.h"
#include "SplashReducer.h"

HomeSplashPage::HomeSplashPage(const Env &env, const RouteParams &)
    : Page<SplashState>(env, SplashState{}, buildSplashReducer(), buildSplashEffect()) {}

QString SplashStore::imageName(bool dark) {
    return dark ? QStringLiteral("logo_page_dark") : QStringLiteral("logo_page");
}

QUrl SplashStore::image() const {
    return QUrl(QStringLiteral("image://splash/") + imageName(state().session.dark));
}
