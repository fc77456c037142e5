#include "routers/Routes.h"

#include "routers/Router.h"
#include "widgets/home/not_found/NotFoundPage.h"

namespace Routes {

void configureRoutes(Router &router) {
    // Pages join the table as their screens land; a path not listed here shows the not-found page.
    router.setNotFound(&NotFoundPage::build);
}

} // namespace Routes
