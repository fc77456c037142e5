#include "SplashPage.h"

#include "SplashEffect.h"
#include "common/ui/Assets.h"
#include "common/ui/ThemeManager.h"

HomeSplashPage::HomeSplashPage(const Env &env)
    : Page<SplashState>(env, SplashState{}, Reducer<SplashState>(), buildSplashEffect()) {}

RoutePage HomeSplashPage::build(const Env &env, const RouteParams &) {
    auto page = std::make_unique<HomeSplashPage>(env);
    auto *store = new SplashStore(page.get(), page.get());
    return {std::move(page), store, QUrl(QStringLiteral("qrc:/Pomarel/Home/SplashView.qml"))};
}

SplashStore::SplashStore(HomeSplashPage *page, QObject *parent)
    : PageStore(page, parent) {
    if (ThemeManager *theme = page->env().theme)
        connect(theme, &ThemeManager::changed, this, &PageStore::changed);
}

QString SplashStore::imageName(bool dark) {
    return dark ? QStringLiteral("assets/images/logo_page_dark.png")
                : QStringLiteral("assets/images/logo_page.png");
}

QUrl SplashStore::image() const {
    const ThemeManager *theme = page() ? page()->env().theme : nullptr;
    return Assets::url(imageName(theme && theme->isDark()));
}
