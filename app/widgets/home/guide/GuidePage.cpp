/*
 * Constructs the guide page from a default state and turns that state into what the view binds to:
 * page entries with asset URLs, the button label, button visibility, one dot colour per page and
 * tap targets. The invokables dispatch through the page, and slideToPage drops moves to the page
 * already shown.
 */
#include "GuidePage.h"

#include "GuideAction.h"
#include "GuideEffect.h"
#include "GuideLogic.h"
#include "GuideReducer.h"
#include "ui/Assets.h"
#include "l10n/TransLocalizations.h"

HomeGuidePage::HomeGuidePage(const Env &env, const RouteParams &)
    : Page<GuideState>(env, GuideState{}, buildGuideReducer(), buildGuideEffect()) {}

QVariantList GuideStore::pages() const {
    QVariantList list;
    for (const GuidePageInfo &p : GuideLogic::pages())
        list << QVariantMap{{"title", p.title}, {"subtitle", p.subtitle}, {"image", Assets::url(p.image)}};
    return list;
}

QString GuideStore::buttonText() const {
    // Always loads the zh_CN strings, whatever the system language.
    return TransLocalizations::load(QStringLiteral("zh_CN")).experience();
}

bool GuideStore::buttonVisible() const {
    // Relies on the defaults: the current platform and landscape false, so on Android the button
    // shows only on the last page.
    return GuideLogic::buttonVisible(currentPage());
}

QVariantList GuideStore::dotColors() const {
    const bool dark = state().session.dark;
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
    // Skipping the current index avoids a reducer log line and a global data refresh when the
    // pager reports the page it already shows.
    if (index != currentPage())
        m_page->dispatch(GuideActionCreator::slideToPage(index));
}

void GuideStore::pressExperience() {
    m_page->dispatch(GuideActionCreator::pressExperience());
}
