/*
 * Tests the router's location parsing and the navigator's page stack with blank pages: routes with
 * parameters, the not-found page, jumps that resolve with the popped page's result, disposal of
 * replaced pages, the one whole-run scaffold, and web addresses handed to the system browser.
 * NavigatorTest sets up the real route table and then defines four paths with blank pages, so no
 * real page logic runs. Each blank page keeps its route parameters in its state, and paramsOf
 * reads them back.
 */
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "main/RouteTable.h"
#include "routers/Navigator.h"
#include "routers/Router.h"
#include "support/TestWorld.h"
#include "widgets/home/not_found/NotFoundPage.h"

#include <QCoroTask>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// A blank page's state: only its route parameters, with defaulted equality.
struct Blank {
    RouteParams params;
    bool operator==(const Blank &) const = default;
};

// Each page built here keeps its parameters in its state, owns a PageStore as a child object, and
// names view as its QML source.
PageBuilder blankPage(QString view) {
    return [view](const Env &env, const RouteParams &params) {
        auto page = std::make_unique<Page<Blank>>(env, Blank{params}, Reducer<Blank>(), Effect<Blank>());
        auto *store = new PageStore(page.get(), page.get());
        return RoutePage{std::move(page), store, QUrl(view)};
    };
}

// The page must come from blankPage, since the cast is not checked.
const RouteParams &paramsOf(PageBase *page) {
    return static_cast<Page<Blank> *>(page)->state().params;
}

struct NavigatorTest : ::testing::Test {
    NavigatorTest() {
        // The real table is set up first, and the paths defined after it get blank pages;
        // /home/scaffold lives for the whole run, and /user/home is only registered, not routed.
        Routes::configureRoutes(router);
        router.define("/", blankPage("qrc:/splash"));
        router.define("/home/scaffold", blankPage("qrc:/scaffold"), Residence::wholeRun);
        router.define("/product/home", blankPage("qrc:/product"));
        router.registerPage("/user/home", blankPage("qrc:/user"));
        world.env.navigator = &nav;
    }
    TestWorld world;
    Router router;
    Navigator nav{world.env, router};
};

} // namespace

TEST(Router, LocationsSplitIntoPathAndDecodedParameters) {
    // A repeated key keeps each value in order and firstParam picks the first; an absent key
    // returns the given default.
    auto [path, params] = Router::parse("/home/scaffold?tab=1&tab=0");
    EXPECT_EQ(path, "/home/scaffold");
    EXPECT_EQ(params["tab"], (QStringList{"1", "0"}));
    EXPECT_EQ(firstParam(params, "tab"), "1");
    EXPECT_EQ(firstParam(params, "missing", "0"), "0");

    // Decoding runs once, so the inner url's ?, = and & stay inside one value.
    auto [webPath, webParams] = Router::parse(
        "/misc/webview?url=https%3A%2F%2Fa.example%2Fp%3Fx%3D1%26y%3D2&title=%E5%B8%AE%E5%8A%A9");
    EXPECT_EQ(webPath, "/misc/webview");
    EXPECT_EQ(firstParam(webParams, "url"), "https://a.example/p?x=1&y=2");
    EXPECT_EQ(firstParam(webParams, "title"), "帮助");
    EXPECT_TRUE(Router::parse("/").second.isEmpty());
}

TEST_F(NavigatorTest, RoutesWithParametersAndTheNotFoundPage) {
    nav.start();
    EXPECT_EQ(nav.topPath(), "/");
    // A replacement keeps the depth at 1.
    nav.pushReplacementNamed("/home/scaffold?tab=1");
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(firstParam(paramsOf(nav.top()), "tab"), "1");

    // A registered tab page is no route, and neither is an unknown path.
    for (const QString location : {"/user/home", "/nowhere?x=1"}) {
        auto task = nav.jump(location);
        EXPECT_NE(dynamic_cast<NotFoundPage *>(nav.top()), nullptr) << location.toStdString();
        nav.back();
    }
    EXPECT_EQ(nav.topPath(), "/home/scaffold");
}

TEST_F(NavigatorTest, JumpCompletesWithThePoppedPagesResult) {
    nav.start("/home/scaffold");
    // The task stays pending until the page is popped, then resolves with the value the page set
    // through setResult.
    QCoro::Task<QVariant> withResult = nav.jump("/product/home?from=connect_failed&reason_type=vip_time");
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_EQ(firstParam(paramsOf(nav.top()), "reason_type"), "vip_time");
    EXPECT_FALSE(withResult.isReady());
    nav.top()->setResult(QVariantMap{{"paid", true}});
    nav.back();
    ASSERT_TRUE(waitUntil([&] { return withResult.isReady(); }));
    EXPECT_EQ(QCoro::waitFor(std::move(withResult)).toMap().value("paid"), true);

    // Popped without a result, the task yields an invalid QVariant.
    QCoro::Task<QVariant> without = nav.jump("/product/home");
    nav.back();
    ASSERT_TRUE(waitUntil([&] { return without.isReady(); }));
    EXPECT_FALSE(QCoro::waitFor(std::move(without)).isValid());

    // The first page is never popped.
    nav.back();
    EXPECT_EQ(nav.depth(), 1);
    // backKey returns false when there is nothing to pop.
    EXPECT_FALSE(nav.backKey());
}

TEST_F(NavigatorTest, ReplacementDisposesTheReplacedPage) {
    nav.start();
    // The QPointer turns null once the page object is deleted; right after the replacement the
    // page is either gone or marked not alive.
    QPointer<PageBase> splash = nav.top();
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->isAlive());
    nav.pushReplacementNamed("/home/scaffold");
    EXPECT_EQ(nav.paths(), QStringList{"/home/scaffold"});
    EXPECT_TRUE(!splash || !splash->isAlive());
    EXPECT_TRUE(waitUntil([&] { return splash.isNull(); }));
}

TEST_F(NavigatorTest, EveryWayToTheScaffoldLeadsBackToTheOneThatExists) {
    nav.start("/home/scaffold");
    QPointer<PageBase> scaffold = nav.top();
    QCoro::Task<QVariant> product = nav.jump("/product/home");
    QCoro::Task<QVariant> missing = nav.jump("/no/such/page");
    auto *store = nav.top()->findChild<NotFoundStore *>();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->buttonText(), "返回");
    EXPECT_EQ(store->buttonColor().rgba(), 0xFFF69D21u);
    // Pressing back on the not-found page pops both pages above the existing scaffold.
    store->pressBack();
    EXPECT_EQ(nav.paths(), QStringList{"/home/scaffold"});
    EXPECT_EQ(nav.top(), scaffold.data());
    EXPECT_TRUE(scaffold && scaffold->isAlive());
    // Whoever waited on the pages above it hears that they are gone, without a result.
    ASSERT_TRUE(waitUntil([&] { return product.isReady() && missing.isReady(); }));
    EXPECT_FALSE(QCoro::waitFor(std::move(product)).isValid());

    // A push or a replacement to it while it is under other pages: the same page again.
    for (const bool replace : {false, true}) {
        auto above = nav.jump("/product/home");
        if (replace) {
            nav.pushReplacementNamed("/home/scaffold?tab=1");
        } else {
            auto again = nav.jump("/home/scaffold");
            EXPECT_TRUE(again.isReady());
        }
        EXPECT_EQ(nav.paths(), QStringList{"/home/scaffold"}) << replace;
        EXPECT_EQ(nav.top(), scaffold.data()) << replace;
    }
    // Other pages are made on every visit.
    auto first = nav.jump("/product/home");
    auto second = nav.jump("/product/home");
    EXPECT_EQ(nav.paths(), (QStringList{"/home/scaffold", "/product/home", "/product/home"}));
}

TEST_F(NavigatorTest, WebAddressesGoToTheSystemBrowserWithoutPushing) {
    nav.start("/home/scaffold");
    // openWebview hands https addresses to the url opener and pushes no page.
    QCoro::waitFor(nav.openWebview("https://help.example/faq?id=3", "帮助"));
    EXPECT_EQ(world.urlOpener.opened, QStringList{"https://help.example/faq?id=3"});
    EXPECT_EQ(nav.depth(), 1);

    // A failing opener leads to a toast that names the address.
    world.urlOpener.failOpen = true;
    QCoro::waitFor(nav.openWebview("https://down.example/", "下载"));
    // Only web addresses are handed over.
    world.urlOpener.failOpen = false;
    // A file address is turned away without reaching the opener, with the same toast, so the
    // opener recorded only one address.
    QCoro::waitFor(nav.openWebview("file:///etc/passwd", "x"));
    EXPECT_EQ(world.toast.texts,
              (QStringList{"无法打开链接: https://down.example/", "无法打开链接: file:///etc/passwd"}));
    EXPECT_EQ(world.urlOpener.opened.size(), 1);
    EXPECT_EQ(nav.depth(), 1);
}
