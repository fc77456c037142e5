#include "SplashPage.h"

#include "SplashEffect.h"
#include "SplashReducer.h"
#include "ui/Assets.h"

HomeSplashPage::HomeSplashPage(const Env &env, const RouteParams &)
    : Page<SplashState>(env, SplashState{}, buildSplashReducer(), buildSplashEffect()) {}

QString SplashStore::imageName(bool dark) {
    return dark ? QStringLiteral("assets/images/logo_page_dark.png")
                : QStringLiteral("assets/images/logo_page.png");
}

QUrl SplashStore::image() const {
    return Assets::url(imageName(state().session.dark));
}
