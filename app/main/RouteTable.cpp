/*
 * Fills the router with the program's fixed path-to-screen table: each define() ties a path to a
 * page factory made by screen<>(), registerPage() adds a page that no path reaches, and
 * setNotFound() supplies the page for unlisted paths. The table is built once, by AppRoot right
 * after it creates the Router and before the Navigator that uses it.
 */
#include "main/RouteTable.h"

#include "routers/Router.h"
#include "widgets/account/bind/BindPage.h"
#include "widgets/account/change_password/ChangePasswordPage.h"
#include "widgets/account/forget_password/ForgetPasswordPage.h"
#include "widgets/account/switch/SwitchPage.h"
#include "widgets/home/guide/GuidePage.h"
#include "widgets/home/not_found/NotFoundPage.h"
#include "widgets/home/scaffold/HomeScaffoldPage.h"
#include "widgets/home/splash/SplashPage.h"
#include "widgets/misc/faq/FaqPage.h"
#include "widgets/misc/webview/WebviewPage.h"
#include "widgets/node/home/NodeHomePage.h"
#include "widgets/node/settings/NodeSettingsPage.h"
#include "widgets/node/settings/subscribe/SubscribePage.h"
#include "widgets/store/compare/VipPrivilegeComparePage.h"
#include "widgets/store/paying/ProductPayingPage.h"
#include "widgets/store/product_home/ProductHomePage.h"
#include "widgets/user/bill/BillPage.h"
#include "widgets/user/device_management/DeviceManagementPage.h"
#include "widgets/user/feedback/FeedbackPage.h"
#include "widgets/user/flow_records/FlowRecordsPage.h"
#include "widgets/user/home/UserHomePage.h"
#include "widgets/user/invite/InvitePage.h"
#include "widgets/user/message/MessagePage.h"

namespace Routes {

void configureRoutes(Router &router) {
    // In the table's order. A path not listed here shows the not-found page; a screen joins the
    // program with one line here.
    router.define(QStringLiteral("/"), screen<HomeSplashPage>());
    router.define(QStringLiteral("/home/guide"), screen<HomeGuidePage>());
    // The scaffold is the only route given Residence::wholeRun; every other define() passes no
    // residence.
    router.define(QStringLiteral("/home/scaffold"), screen<HomeScaffoldPage>(), Residence::wholeRun);
    router.define(QStringLiteral("/node/home"), screen<NodeHomePage>());
    router.define(QStringLiteral("/node/settings"), screen<NodeSettingsPage>());
    // Nested paths such as this one are listed as entries of their own beside their parent path.
    router.define(QStringLiteral("/node/settings/subscribe"), screen<SubscribePage>());
    router.define(QStringLiteral("/user/account/switch"), screen<UserAccountSwitchPage>());
    router.define(QStringLiteral("/user/account/bind"), screen<UserAccountBindPage>());
    // Multi-word path segments use hyphens, as here and in the flow-records and device-management
    // paths.
    router.define(QStringLiteral("/user/account/forget-password"), screen<UserAccountForgetPasswordPage>());
    router.define(QStringLiteral("/user/account/change-password"), screen<UserAccountChangePasswordPage>());
    // The store screens sit under "/product", though their pages live in the store widgets.
    router.define(QStringLiteral("/product/home"), screen<ProductHomePage>());
    router.define(QStringLiteral("/product/paying"), screen<ProductPayingPage>());
    router.define(QStringLiteral("/product/compare"), screen<VipPrivilegeComparePage>());
    router.define(QStringLiteral("/user/message"), screen<UserMessagePage>());
    router.define(QStringLiteral("/user/bill"), screen<UserBillListPage>());
    router.define(QStringLiteral("/user/flow-records"), screen<UserFlowRecordsPage>());
    router.define(QStringLiteral("/user/device-management"), screen<UserDeviceManagementPage>());
    router.define(QStringLiteral("/user/feedback"), screen<UserFeedbackPage>());
    router.define(QStringLiteral("/user/invite"), screen<UserInvitePage>());
    router.define(QStringLiteral("/misc/faq"), screen<MiscFaqPage>());
    router.define(QStringLiteral("/misc/webview"), screen<MiscWebviewPage>());
    // Tab 1 of the scaffold only: in the registry, but no route reaches it.
    router.registerPage(QStringLiteral("/user/home"), screen<UserHomePage>());
    // The not-found page comes from the same screen<>() factory as the routed pages.
    router.setNotFound(screen<NotFoundPage>());
}

} // namespace Routes
