#include "widgets/home/not_found/NotFoundPage.h"

#include "common/Logger.h"
#include "routers/Navigator.h"

namespace {

bool _onPressBack(const Context<NotFoundState> &ctx) {
    Logger::of("/home/not_found/effect").log("_onPressBack");
    if (Navigator *nav = ctx.env().navigator)
        nav->pushReplacementNamed(QStringLiteral("/home/scaffold"));
    return true;
}

} // namespace

NotFoundPage::NotFoundPage(const Env &env)
    : Page<NotFoundState>(env, {}, Reducer<NotFoundState>(),
                          Effect<NotFoundState>().on(NotFoundAction::pressBack, &_onPressBack)) {}

RoutePage NotFoundPage::build(const Env &env, const RouteParams &) {
    auto page = std::make_unique<NotFoundPage>(env);
    auto *store = new NotFoundStore(page.get(), page.get());
    return {std::move(page), store, QUrl(QStringLiteral("qrc:/Pomarel/Home/NotFoundView.qml"))};
}

void NotFoundStore::pressBack() {
    if (page())
        page()->dispatch(Action(NotFoundAction::pressBack));
}
