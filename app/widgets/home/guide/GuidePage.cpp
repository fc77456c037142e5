#include "GuidePage.h"

#include "GuideAction.h"
#include "GuideLogic.h"
#include "common/ui/Assets.h"
#include "common/ui/ThemeManager.h"
#include "l10n/TransLocalizations.h"

HomeGuidePage::HomeGuidePage(const Env &env)
    : Page<GuideState>(env, GuideState{}, buildGuideReducer(), buildGuideEffect()) {}

RoutePage HomeGuidePage::build(const Env &env, const RouteParams &) {
    auto page = std::make_unique<HomeGuidePage>(env);
    auto *store = new GuideStore(page.get(), page.get());
    return {std::move(page), store, QUrl(QStringLiteral("qrc:/Pomarel/Home/GuideView.qml"))};
}

GuideStore::GuideStore(HomeGuidePage *page, QObject *parent)
    : PageStore(page, parent)
    , m_page(page) {
    if (ThemeManager *theme = page->env().theme)
        connect(theme, &ThemeManager::changed, this, &PageStore::changed);
}

QVariantList GuideStore::pages() const {
    QVariantList list;
    for (const GuidePageInfo &p : GuideLogic::pages())
        list << QVariantMap{{"title", p.title}, {"subtitle", p.subtitle}, {"image", Assets::url(p.image)}};
    return list;
}

QString GuideStore::buttonText() const {
    return TransLocalizations::load(QStringLiteral("zh_CN")).experience();
}

bool GuideStore::buttonVisible() const {
    return GuideLogic::buttonVisible(currentPage());
}

QVariantList GuideStore::dotColors() const {
    const ThemeManager *theme = m_page->env().theme;
    const bool dark = theme && theme->isDark();
    QVariantList colors;
    for (int i = 0; i < GuideLogic::pages().size(); ++i)
        colors << GuideLogic::dotColor(i == currentPage(), dark);
    return colors;
}

int GuideStore::tapAnimationMs() const {
    return GuideLogic::tapAnimationMs;
}

int GuideStore::tapTarget(double tapX, double rowMiddleX) const {
    return GuideLogic::tapTarget(tapX, rowMiddleX, currentPage()).value_or(-1);
}

void GuideStore::slideToPage(int index) {
    if (index != currentPage())
        m_page->dispatch(GuideActionCreator::slideToPage(index));
}

void GuideStore::pressExperience() {
    m_page->dispatch(GuideActionCreator::pressExperience());
}
