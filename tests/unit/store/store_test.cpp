// The store against the reference service over real HTTP: prices, the catalogue's selections and
// what a damaged catalogue does, the paying page's countdown on the manual clock with its order
// queries, paying on the service's own page, balance purchases, the browser and QR flows, the
// account card and redemption codes.

#include "NodeWorld.h"
#include "api/StoreCalls.h"
#include "common/Settings.h"
#include "common/Tools.h"
#include "main/RouteTable.h"
#include "routers/Navigator.h"
#include "routers/Router.h"
#include "support/LogCapture.h"
#include "widgets/home/scaffold/ScaffoldAction.h"
#include "widgets/store/paying/PayingAction.h"
#include "widgets/store/paying/PayingLogic.h"
#include "widgets/store/paying/ProductPayingPage.h"
#include "widgets/store/product_home/ProductAction.h"
#include "widgets/store/product_home/ProductEffect.h"
#include "widgets/store/product_home/ProductHomePage.h"
#include "widgets/store/product_home/ProductLogic.h"
#include "widgets/store/product_home/ProductReducer.h"
#include "widgets/store/user_info/RedeemCodeField.h"
#include "widgets/store/user_info/UserInfoAction.h"
#include "widgets/store/user_info/UserInfoComponent.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>

namespace {

// Small helpers build catalogue records, and the store's pure logic (price rounding, countdown
// text, tab and card selection, paying-page state) is checked on them directly before whole pages
// are driven through StoreWorld. StoreWorld puts the real route table and a navigator on top of a
// NodeWorld, so pages open by path on top of an inert base page, and it keeps every navigator jump
// task for its whole life. PayingFixture creates a real order in SetUp and opens the paying page
// with a PayingHost whose callbacks only record what they are told. The countdown moves only when
// a test advances the manual clock by one tick, and order queries are counted from captured log
// lines. Dialogs, toasts, the URL opener, clipboard and loading indicator belong to the world, and
// the tests read and press them.
QVariantMap method(int id, double rate = 1.0) {
    return {{"payment_method_id", id}, {"name", QStringLiteral("方式%1").arg(id)}, {"discount_rate", rate}};
}

// Every product carries 30 VIP days and, by default, two methods at full rate. The price is a
// QVariant so that cases can send text, null or out-of-range values unchanged.
QVariantMap product(int id, const QVariant &price, QVariantList methods = {method(1), method(2)}) {
    return {{"product_id", id}, {"name", QStringLiteral("套餐%1").arg(id)}, {"contain_vip_days", 30},
            {"price_current", price}, {"payment_method_list", methods}};
}

// Products are numbered from 1 and priced 10, 11, and so on. For example, group("C", 5) holds ids
// 1 to 5 priced 10 to 14, and its privilege list is empty.
QVariantMap group(const QString &name, int products) {
    QVariantList list;
    for (int i = 0; i < products; ++i)
        list << product(i + 1, 10 + i);
    return {{"level_name", name}, {"product_list", list}, {"privilege_list", QVariantList{}}};
}

// Builds the state a page reaches when a catalogue arrives, starting from a default state.
ProductState opened(const QVariantList &groups) {
    return ProductLogic::adoptCatalogue(ProductState{}, groups);
}

// The store's world: the node world's real service and global data, with the real routes and a
// navigator, so the store opens as the app opens it.
// The page under the store: the navigator never pops its last page.
struct BaseState {
    // Holds nothing; the defaulted equality lets it stand as a page state like any other.
    bool operator==(const BaseState &) const = default;
};
// Has an empty reducer and effect and a blank QML address, so the page only sits under the store
// and reacts to nothing.
RoutePage basePage(const Env &env, const RouteParams &) {
    auto page = std::make_unique<Page<BaseState>>(env, BaseState{}, Reducer<BaseState>(), Effect<BaseState>());
    auto *store = new PageStore(page.get(), page.get());
    return {std::move(page), store, QUrl(QStringLiteral("qrc:/blank"))};
}

struct StoreWorld {
    // The real routes go in first, then the base path, and only then does the navigator start
    // there, so the base page is always the bottom. Navigator and loading are set in env before
    // the refresh. A failed refresh is reported, but construction goes on.
    StoreWorld() {
        Routes::configureRoutes(router);
        router.define(QStringLiteral("/test/base"), &basePage);
        nav.start(QStringLiteral("/test/base"));
        w.env.navigator = &nav;
        w.env.loading = &w.world.loading;
        EXPECT_TRUE(w.refresh());
    }

    // The paying pages closed by the test go (deleteLater) while their services still exist.
    ~StoreWorld() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The store opens from check_in unless told otherwise. The dynamic_cast yields null when the
    // top page is not a store page, and each test asserts against that.
    ProductHomePage *openStore(const QString &location = QStringLiteral("/product/home?from=check_in")) {
        jumps.push_back(nav.jump(location));
        return dynamic_cast<ProductHomePage *>(nav.top());
    }
    // Pays an order on the service's own payment page, as a browser would.
    bool payOnServicePage(const QString &jumpTarget) {
        // Posts an empty form to the order's confirm address and waits up to 20 seconds. The call
        // counts as paid only when there is no network error and the body contains the success
        // text.
        QNetworkAccessManager net;
        QNetworkRequest request(QUrl(jumpTarget + QStringLiteral("/confirm")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkReply *reply = net.post(request, QByteArray());
        const bool done = waitUntil([&] { return reply->isFinished(); }, 20000);
        const bool ok = done && reply->error() == QNetworkReply::NoError &&
                        QString::fromUtf8(reply->readAll()).contains(QStringLiteral("支付成功"));
        reply->deleteLater();
        return ok;
    }
    // The toast texts shown since the last look.
    const QStringList &toasts() const { return w.world.toast.texts; }
    // Null until a dialog has been shown. Tests call it again after each step instead of keeping
    // the pointer.
    const DialogSpec *lastDialog() const {
        return w.world.dialogs.shown.isEmpty() ? nullptr : &w.world.dialogs.shown.last();
    }

    // Members are built in declaration order, so nav is constructed after w and router, which it
    // takes by reference.
    NodeWorld w;
    Router router;
    Navigator nav{w.env, router};
    // The navigator's jump tasks stay here for the world's life and are not dropped when openStore
    // returns.
    std::vector<QCoro::Task<QVariant>> jumps;
};

// Dispatches in this order because selecting a tab resets the product to that group's card page
// and the payment to 0, so a payment chosen first would be lost.
void select(ProductHomePage *page, int tab, int product, int payment) {
    page->dispatch(ProductActionCreator::onSelectTabAction(tab));
    page->dispatch(ProductActionCreator::onSelectProductAction(product));
    page->dispatch(ProductActionCreator::onSelectPaymentAction(payment));
}

QString payingBody() {
    return QStringLiteral("qrc:/Pomarel/Store/PayingBody.qml");
}

// The paying page of the open paying dialog.
ProductPayingPage *payingPage(const DialogSpec &spec) {
    // Follows the dialog body's store property to its page. Returns null when the property holds
    // no PayingStore.
    auto *store = qobject_cast<PayingStore *>(spec.bodyProperties.value("store").value<QObject *>());
    return store ? dynamic_cast<ProductPayingPage *>(store->page()) : nullptr;
}

} // namespace

TEST(StoreTools, CountdownTextsAndTwoDigitNumbers) {
    // Minutes:seconds up to and including 3600 seconds, which shows "60:00". Hours appear only
    // beyond that, as in 3601 becoming "1:00:01". Negative values clamp to "0:00".
    const std::pair<qint64, const char *> countdowns[] = {
        {900, "15:00"}, {899, "14:59"}, {3600, "60:00"},   {3601, "1:00:01"}, {3660, "1:01:00"},
        {59, "0:59"},   {0, "0:00"},    {-5, "0:00"},      {36000, "10:00:00"},
    };
    for (const auto &[seconds, text] : countdowns)
        EXPECT_EQ(Tools::secondsCountDown(seconds), QString::fromLatin1(text)) << seconds;
    // Pads to two digits with the sign in front, so -5 becomes "-05". Three digits pass unchanged.
    const std::pair<qint64, const char *> padded[] = {{0, "00"}, {5, "05"}, {-5, "-05"}, {10, "10"}, {-12, "-12"}, {123, "123"}};
    for (const auto &[n, text] : padded)
        EXPECT_EQ(Tools::formatNumZero(n), QString::fromLatin1(text)) << n;
}

TEST(ProductPrice, FinalPriceIsWholeFenRoundedHalfAwayFromZero) {
    struct Case {
        QVariant price, rate;
        const char *expected;
    };
    // Worked examples: 0.285 yuan is 28.5 fen, which rounds up to 29 fen and shows "0.29". 0.05 ×
    // 0.5 is 2.5 fen, which becomes 3 fen, "0.03". Trailing zeros drop, so 10 × 0.5 shows "5".
    const Case cases[] = {
        {29.9, 1, "29.9"},    {30, 0.95, "28.5"},   {19.99, 0.88, "17.59"}, // 1759.12 fen
        {10, 0.5, "5"},       {30, 1, "30"},        {29.99, 1, "29.99"},
        {0.285, 1, "0.29"},   {0.05, 0.5, "0.03"}, // halves go up, binary noise or not
        {"29.9", 1, "29.9"},  {29.9, QVariant(), "29.9"}, {29.9, "打折", "29.9"}, // no usable rate: no discount
        {"免费", 1, "--"},     {-5, 1, "--"},        {QVariant(), 1, "--"},
        // Not an amount in range: no price at all, never a number made of an overflow.
        {1e308, 1, "--"},     {"1e308", 1, "--"},   {qint64(9223372036854775807LL), 1, "--"},
        {1e13, 1000, "--"},   {"inf", 1, "--"},     {"nan", 1, "--"},
        {1e13, 1, "10000000000000"}, {10, 1e300, "10"}, // a rate out of range is no rate
    };
    for (const Case &c : cases) {
        // The one method is both listed on the product and passed as the selection, so the rate
        // under test is the one applied.
        QVariantMap m = method(1);
        m.insert("discount_rate", c.rate);
        EXPECT_EQ(ProductLogic::getFinalPrice(product(1, c.price, {m}), m), QString::fromUtf8(c.expected))
            << c.price.toString().toStdString() << " × " << c.rate.toString().toStdString();
    }
    // Without payment methods the price shows as sent.
    EXPECT_EQ(ProductLogic::getFinalPrice(product(1, 39.9, {}), {}), "39.9");
    // Even with no methods, the bare price is still checked against the range.
    EXPECT_EQ(ProductLogic::getFinalPrice(product(1, 1e308, {}), {}), "--");
    EXPECT_EQ(ProductLogic::priceText(-1e308), "--"); // the card
    // formatFen takes whole fen: 2990 shows "29.9" with its trailing zero dropped, and 5 shows
    // "0.05".
    const std::pair<qint64, const char *> fen[] = {{3000, "30"}, {2990, "29.9"}, {2999, "29.99"}, {5, "0.05"}, {0, "0"}};
    for (const auto &[amount, text] : fen)
        EXPECT_EQ(ProductLogic::formatFen(amount), QString::fromLatin1(text));
}

TEST(ProductSelection, TabsOpenOnTheSecondAndTheCardInViewIsTheOneBought) {
    // With three groups the page opens on index 1, and cardPagers holds one zero per group.
    ProductState s = opened({group("A", 3), group("B", 2), group("C", 5)});
    EXPECT_EQ(s.tabIndex, 1);
    EXPECT_EQ(s.cardPagers, (QList<int>{0, 0, 0}));
    s = ProductReducers::selectTab(s, 0);
    s = ProductReducers::selectProduct(s, 2);
    s = ProductReducers::selectPayment(s, 1);
    EXPECT_EQ(s.paymentIndex, 1);
    // Another group shows its own page, and that card is the selection; the method resets.
    s = ProductReducers::selectTab(s, 2);
    EXPECT_EQ(s.productIndex, 0);
    EXPECT_EQ(s.paymentIndex, 0);
    s = ProductReducers::selectProduct(s, 4);
    // Each group remembers its card page in cardPagers. Going back to A restores 2, and C then
    // restores 4, which is product id 5 because ids start at 1.
    s = ProductReducers::selectTab(s, 0);
    EXPECT_EQ(s.productIndex, 2); // the page group A was left on
    s = ProductReducers::selectTab(s, 2);
    EXPECT_EQ(s.productIndex, 4);
    EXPECT_EQ(ProductLogic::product(s).value("product_id"), 5);
    // Indexes past a list are refused.
    const ProductState before = s;
    EXPECT_EQ(ProductReducers::selectTab(s, 3), before);
    EXPECT_EQ(ProductReducers::selectTab(s, -1), before);
    EXPECT_EQ(ProductReducers::selectProduct(s, 5), before);
    EXPECT_EQ(ProductReducers::selectPayment(s, 2), before);
}

TEST(ProductSelection, DamagedOrShortCataloguesGiveASoundPage) {
    struct Case {
        const char *what;
        QVariantList groups;
        int tab;
        bool canBuy;
        const char *button;
    };
    // Each variant replaces only one group's product_list, so the catalogue around it stays sound.
    QVariantMap noMethods = group("A", 1);
    noMethods["product_list"] = QVariantList{product(1, 19.9, {})};
    QVariantMap nullList = group("A", 0);
    nullList["product_list"] = QVariant();
    QVariantMap mapList = group("A", 0);
    mapList["product_list"] = QVariantMap{{"0", product(1, 10)}};
    QVariantMap textPrice = group("A", 1);
    textPrice["product_list"] = QVariantList{product(1, "12.5")};
    QVariantMap hugePrice = group("A", 1);
    hugePrice["product_list"] = QVariantList{product(1, 1e308)};
    QVariantMap hugeFinal = group("A", 1);
    hugeFinal["product_list"] = QVariantList{product(1, 1e13, {method(1, 1000)})};
    // The page opens on tab 1 when there are two or more entries and on tab 0 otherwise. An
    // out-of-range price still gives a buy button, with "--" in place of the amount, but canBuy is
    // false.
    const Case cases[] = {
        {"no groups", {}, 0, false, "暂无可购买的套餐"},
        {"a price out of range", {group("A", 1), hugePrice}, 1, false, "立即购买 (￥--元)"},
        {"a discounted price out of range", {group("A", 1), hugeFinal}, 1, false, "立即购买 (￥--元)"},
        {"one group", {group("A", 2)}, 0, true, "立即购买 (￥10元)"},
        {"group without products", {group("A", 1), group("B", 0)}, 1, false, "暂无可购买的套餐"},
        {"null product list", {group("A", 1), nullList}, 1, false, "暂无可购买的套餐"},
        {"product list as a map", {group("A", 1), mapList}, 1, false, "暂无可购买的套餐"},
        {"not a record", {group("A", 1), QVariant(7)}, 1, false, "暂无可购买的套餐"},
        {"no payment methods", {group("A", 1), noMethods}, 1, false, "立即购买 (￥19.9元)"},
        {"price as text", {group("A", 1), textPrice}, 1, true, "立即购买 (￥12.5元)"},
    };
    for (const Case &c : cases) {
        const ProductState s = opened(c.groups);
        EXPECT_EQ(s.tabIndex, c.tab) << c.what;
        EXPECT_EQ(ProductLogic::canBuy(s), c.canBuy) << c.what;
        EXPECT_EQ(ProductLogic::buyButtonText(s), QString::fromUtf8(c.button)) << c.what;
        // A selected method with a final price in range is what makes a product buyable.
        EXPECT_EQ(!ProductLogic::payment(s).isEmpty() &&
                      ProductLogic::finalFen(ProductLogic::product(s), ProductLogic::payment(s)).has_value(),
                  c.canBuy)
            << c.what;
        // There is one card pager per catalogue entry, even for an entry that is not a record.
        EXPECT_EQ(s.cardPagers.size(), c.groups.size()) << c.what;
    }
}

TEST(ProductSelection, ARefreshWithAnotherNumberOfGroupsKeepsTheSelectionInside) {
    ProductState s = opened({group("A", 3), group("B", 2), group("C", 5)});
    // Group C (index 2) is selected, then the refresh removes it. The state lands on tab 1 with
    // product 0, inside the two remaining groups.
    s = ProductReducers::selectTab(s, 2);
    s = ProductReducers::selectProduct(s, 4);
    SessionData fewer;
    fewer.productGroups = {group("A", 3), group("B", 2)};
    s = ProductReducers::sessionChanged(s, fewer);
    EXPECT_EQ(s.tabIndex, 1);
    EXPECT_EQ(s.productIndex, 0);
    EXPECT_EQ(s.cardPagers.size(), 2);
    EXPECT_FALSE(ProductLogic::product(s).isEmpty());
    // A session with no groups gives tab 0, no product and nothing to buy.
    SessionData none;
    s = ProductReducers::sessionChanged(s, none);
    EXPECT_EQ(s.tabIndex, 0);
    EXPECT_TRUE(ProductLogic::product(s).isEmpty());
    EXPECT_FALSE(ProductLogic::canBuy(s));
    SessionData more;
    more.productGroups = {group("A", 3), group("B", 2), group("C", 5), group("D", 1)};
    s = ProductReducers::sessionChanged(s, more);
    EXPECT_EQ(s.tabIndex, 1); // a catalogue after none opens as the first did
    EXPECT_EQ(s.cardPagers.size(), 4);
    EXPECT_EQ(ProductRows::tabs(s).size(), 4);
    // The tab label is the group name followed by its product count in brackets.
    EXPECT_EQ(ProductRows::tabs(s).at(2).value("label"), "C(5)");
}

TEST(PayingPage, ParametersGiveTheFirstStateAndTimeoutTheLast) {
    struct Case {
        QVariant minutes;
        const char *qr, *brand;
        const char *countdown, *tips;
    };
    // The tips are chosen from the QR target and the brand: no target gives the waiting text,
    // wxpay and alipay get their own texts, and any other brand gets the generic scan text. 61
    // minutes is 3660 seconds, "1:01:00". The text "5" parses as five minutes, and 100000 minutes
    // is cut to 1440, that is 86400 seconds.
    const Case cases[] = {
        {15, "", "", "15:00", "请稍候，正在查询支付状态.."},
        {61, "http://127.0.0.1/pay/1", "wxpay", "1:01:00", "手机微信扫一扫，完成支付"},
        {60, "http://127.0.0.1/pay/1", "alipay", "60:00", "手机支付宝扫一扫，完成支付"},
        {"5", "http://127.0.0.1/pay/1", "", "5:00", "手机扫一扫，完成支付"},
        {-3, "", "", "15:00", "请稍候，正在查询支付状态.."},   // a window that makes no sense
        {QVariant(), "", "", "15:00", "请稍候，正在查询支付状态.."},
        {"十五", "", "", "15:00", "请稍候，正在查询支付状态.."},
        {100000, "", "", "24:00:00", "请稍候，正在查询支付状态.."}, // cut to a day
    };
    for (const Case &c : cases) {
        const PayingState s = PayingLogic::initState({{"order_number", "P1"}, {"pay_in_minutes", c.minutes},
                                                      {"qrcode_target", QString::fromLatin1(c.qr)},
                                                      {"qr_embed_name", QString::fromLatin1(c.brand)}});
        EXPECT_EQ(s.payInSecondsText, QString::fromUtf8(c.countdown)) << c.minutes.toString().toStdString();
        EXPECT_EQ(s.payingTips, QString::fromUtf8(c.tips));
        EXPECT_EQ(s.payingTitle, "支付中");
    }
    // Zero seconds left switches both the title and the tips to the timeout texts.
    const PayingState over = PayingLogic::setPayInSeconds(PayingLogic::initState({}), 0);
    EXPECT_EQ(over.payingTitle, "已超时");
    EXPECT_EQ(over.payingTips, "订单支付超时，请重新发起支付");
    // Script, file and app schemes, an http address with no host, and the empty string are all
    // refused; https with a host and port is accepted.
    for (const char *address : {"javascript:alert(1)", "file:///etc/passwd", "weixin://pay", "http://", ""})
        EXPECT_FALSE(PayingLogic::isWebAddress(QString::fromLatin1(address))) << address;
    EXPECT_TRUE(PayingLogic::isWebAddress("https://127.0.0.1:8443/pay/P1"));
}

// The countdown on the manual clock, the order queries every third second against the service,
// the payment on the service's page, and what the page does after.
struct PayingFixture : ::testing::Test {
    // The refresh must come before createOrder, and ASSERT ends the test when no order number
    // arrives. The host callbacks capture this fixture, and onTop reads the flag each time it is
    // asked, so tests can flip it.
    void SetUp() override {
        ASSERT_TRUE(w.refresh());
        auto call = StoreCalls::createOrder(w.api, 31, 3101);
        order = runTask(w, std::move(call));
        ASSERT_TRUE(order.ok) << order.message.toStdString();
        ASSERT_FALSE(order.orderNumber.isEmpty());
        host = std::make_shared<PayingHost>();
        host->onTop = [this] { return onTop; };
        host->paid = [this](QString message) { paidMessages << message; };
        host->refresh = [this] { ++refreshes; };
        host->question = [this] { ++questions; };
    }
    // An empty qrcode target gives the waiting tips. start() begins the countdown, and the first
    // query is sent at the full window.
    std::unique_ptr<ProductPayingPage> open(int minutes = 15) {
        auto page = std::make_unique<ProductPayingPage>(
            w.env,
            QVariantMap{{"order_number", order.orderNumber}, {"pay_in_minutes", minutes},
                        {"jump_target", order.jumpTarget}, {"qrcode_target", QString()}, {"qr_embed_name", QString()}},
            host);
        page->start();
        return page;
    }
    // Counts every captured log line that carries the query text since the fixture was built.
    int queries() const { return int(std::count_if(log.lines.begin(), log.lines.end(), [](const QString &l) {
        return l.contains(QStringLiteral("查询支付结果"));
    })); }
    // One countdown step, and the answers of the queries it sent.
    void tick(int answersExpected) {
        w.world.clock.advance(PayingLogic::tickMs);
        ASSERT_TRUE(waitUntil([&] { return queries() >= answersExpected; }, 20000));
    }
    // Unlike payOnServicePage, this only checks for a network error. The reply is read after
    // deleteLater but before the event loop runs again.
    bool pay() {
        QNetworkAccessManager net;
        QNetworkReply *reply = net.post(QNetworkRequest(QUrl(order.jumpTarget + "/confirm")), QByteArray());
        const bool done = waitUntil([&] { return reply->isFinished(); }, 20000);
        reply->deleteLater();
        return done && reply->error() == QNetworkReply::NoError;
    }

    // The wrapper coroutine awaits the task and writes the answer into out. Holding it in a named
    // local keeps it alive until runUntil returns. On a timeout, out stays empty and T{} is
    // returned.
    template <class T> static T runTask(NodeWorld &world, QCoro::Task<T> task) {
        std::optional<T> out;
        auto wrapper = [](QCoro::Task<T> t, std::optional<T> &o) -> QCoro::Task<> { o = co_await t; }(std::move(task), out);
        EXPECT_TRUE(world.runUntil([&] { return out.has_value(); }));
        return out.value_or(T{});
    }

    // Declared first, so the capture is already running while NodeWorld is built.
    LogCapture log;
    NodeWorld w;
    StoreCalls::OrderResult order;
    std::shared_ptr<PayingHost> host;
    bool onTop = true;
    QStringList paidMessages;
    int refreshes = 0, questions = 0;
};

TEST_F(PayingFixture, CountsDownWithOneTimerAndAsksEveryThirdSecondUntilPaid) {
    auto page = open();
    EXPECT_EQ(page->state().payInSecondsText, "15:00");
    ASSERT_TRUE(waitUntil([&] { return queries() == 1; }, 20000)); // at 900, as the page opens
    EXPECT_TRUE(log.has("_onCountDownAction, 900, 查询支付结果"));
    // One sleeper is pending, and the count stays at one after each step.
    EXPECT_EQ(w.world.clock.sleepers(), 1);
    // Steps to 899 and 898 send no query. The step to 897 sends the second one.
    tick(1);
    EXPECT_EQ(page->state().payInSecondsText, "14:59");
    EXPECT_EQ(w.world.clock.sleepers(), 1);
    tick(1);
    tick(2); // 897
    EXPECT_TRUE(log.has("_onCountDownAction, 897, 查询支付结果"));
    EXPECT_TRUE(paidMessages.isEmpty());

    // Paid between 897 and 896. The steps to 896 and 895 send nothing, and the third query at 894
    // sees the payment.
    ASSERT_TRUE(pay());
    tick(2);
    tick(2);
    tick(3); // 894 sees the payment
    ASSERT_TRUE(waitUntil([&] { return !paidMessages.isEmpty(); }, 20000));
    EXPECT_EQ(paidMessages, QStringList{"支付成功，已为您开通30天VIP"});
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(page->state().paid);
    // Stopped: no further steps or queries.
    for (int i = 0; i < 6; ++i)
        w.world.clock.advance(PayingLogic::tickMs);
    w.settle();
    EXPECT_EQ(queries(), 3);
    EXPECT_EQ(paidMessages.size(), 1);
    page->dispose();
}

TEST_F(PayingFixture, ClosingStopsTheQueriesAndACoveredSuccessOnlyTellsByToast) {
    {
        auto page = open();
        ASSERT_TRUE(waitUntil([&] { return queries() == 1; }, 20000));
        page->dispose();
        // Nine steps from 900 reach 891, past query points at 897, 894 and 891. None is sent after
        // dispose, and no timer is left.
        for (int i = 0; i < 9; ++i)
            w.world.clock.advance(PayingLogic::tickMs);
        w.settle(50);
        EXPECT_EQ(queries(), 1);
        EXPECT_EQ(w.world.clock.sleepers(), 0);
    }
    // The order is already paid before this page opens, so its first query at 900 finds the
    // payment.
    ASSERT_TRUE(pay());
    // A node selection is set so that its clearing after the payment can be seen.
    w.global.setLocal("selectedNode", QVariantMap{{"node_id", 7}});
    onTop = false; // the payment explanation lies above the dialog
    auto page = open();
    ASSERT_TRUE(waitUntil([&] { return page->state().paid; }, 20000));
    EXPECT_TRUE(paidMessages.isEmpty());
    EXPECT_TRUE(w.world.toast.texts.contains("支付成功，请返回查看"));
    EXPECT_FALSE(page->state().paidOrderDetail.isEmpty());
    EXPECT_EQ(page->state().payingTitle, "支付成功");
    EXPECT_EQ(refreshes, 1);
    // Disconnected: the node selection goes.
    EXPECT_TRUE(w.global.selectedNode().isEmpty());
    // Once paid, a further step leaves nothing sleeping.
    w.world.clock.advance(PayingLogic::tickMs);
    w.settle();
    EXPECT_EQ(w.world.clock.sleepers(), 0);
    page->dispose();
}

TEST_F(PayingFixture, TheWindowRunsOutOnceWithItsToast) {
    // A one-minute window is 60 seconds, so 60 steps bring it to zero.
    auto page = open(1);
    for (int i = 0; i < 60; ++i) {
        w.world.clock.advance(PayingLogic::tickMs);
        w.settle(2);
    }
    w.settle(20);
    EXPECT_EQ(page->state().payingTitle, "已超时");
    EXPECT_EQ(page->state().payingTips, "订单支付超时，请重新发起支付");
    EXPECT_EQ(page->state().payInSecondsText, "0:00");
    // The timeout toast is counted once, even after the extra settling.
    EXPECT_EQ(w.world.toast.texts.count("订单支付超时，请重新发起支付"), 1);
    EXPECT_EQ(w.world.clock.sleepers(), 0);
    // The question callback still works after the timeout.
    page->dispatch(PayingActionCreator::onTapPaymentQuestionAction());
    EXPECT_EQ(questions, 1);
    page->dispose();
}

TEST(ProductHome, BuysInTheBrowserPaysOnTheServicePageAndShowsTheNewPlanTime) {
    StoreWorld s;
    ProductHomePage *page = s.openStore();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->state().tabIndex, 1);
    const QString before = s.w.global.userString("vip_time_text");
    // Worked example: 59.9 × 0.95 = 56.905 yuan = 5690.5 fen, which rounds half up to 5691 fen and
    // shows "56.91".
    select(page, 2, 0, 0); // 尊享月卡 59.9 by 支付宝 (browser, 9.5折)
    EXPECT_EQ(ProductLogic::buyButtonText(page->state()), "立即购买 (￥56.91元)");
    page->dispatch(ProductActionCreator::onTapBuyButtonAction());
    // The browser method hands the address to the URL opener, and isBuying is already cleared once
    // that has happened.
    ASSERT_TRUE(s.w.runUntil([&] { return s.w.world.urlOpener.opened.size() == 1; }));
    EXPECT_FALSE(page->state().isBuying);
    const QString address = s.w.world.urlOpener.opened.first();
    EXPECT_TRUE(address.startsWith(s.w.server->baseUrl() + "/pay/P")) << address.toStdString();
    ASSERT_TRUE(s.lastDialog());
    EXPECT_EQ(s.lastDialog()->bodyComponent.toString(), payingBody());
    // Neither a tap outside nor the back key closes the paying dialog; only its own buttons do.
    EXPECT_FALSE(s.lastDialog()->dismissOnTapOutside);
    EXPECT_FALSE(s.lastDialog()->dismissOnBackKey);
    ProductPayingPage *paying = payingPage(*s.lastDialog());
    ASSERT_TRUE(paying);
    // Browser mode shows no QR code.
    EXPECT_TRUE(paying->state().qrcodeTarget.isEmpty());

    ASSERT_TRUE(s.payOnServicePage(address));
    ASSERT_TRUE(s.w.runUntil([&] { return s.lastDialog()->title == "支付成功！"; }, 100));
    EXPECT_EQ(s.lastDialog()->body, "支付成功，已为您开通30天VIP");
    EXPECT_EQ(s.w.world.dialogs.openCount(), 1); // the paying dialog closed, the success dialog open
    ASSERT_TRUE(s.w.runUntil([&] { return s.w.global.userString("vip_time_text") != before; }));
    // The scaffold is asked to update its UI at least once.
    EXPECT_GE(s.w.scaffoldGot(ScaffoldAction::updateUI), 1);
    // "返回" closes the store.
    s.w.world.dialogs.press("yes");
    s.w.settle();
    EXPECT_NE(s.nav.topPath(), "/product/home");
}

TEST(ProductHome, QrModeOpensNoBrowserAndTheBalancePaysAtOnce) {
    StoreWorld s;
    // This time the store is opened from connect_failed, with the vip_time reason.
    ProductHomePage *page = s.openStore(QStringLiteral("/product/home?from=connect_failed&reason_type=vip_time"));
    ASSERT_TRUE(page);
    select(page, 2, 0, 1); // 微信支付: pay on a phone
    page->dispatch(ProductActionCreator::onTapBuyButtonAction());
    // Waits both for the dialog and for isBuying to clear.
    ASSERT_TRUE(s.w.runUntil([&] { return s.lastDialog() && !page->state().isBuying; }));
    ProductPayingPage *paying = payingPage(*s.lastDialog());
    ASSERT_TRUE(paying);
    EXPECT_TRUE(paying->state().qrcodeTarget.startsWith(s.w.server->baseUrl() + "/pay/P"));
    EXPECT_EQ(paying->state().qrEmbedName, "wxpay");
    EXPECT_EQ(paying->state().payingTips, "手机微信扫一扫，完成支付");
    EXPECT_TRUE(s.w.world.urlOpener.opened.isEmpty());
    // "关闭" ends the page and its queries.
    s.w.world.dialogs.press("close");
    s.w.settle();
    EXPECT_EQ(s.w.world.dialogs.openCount(), 0);

    // The balance (50 yuan for a new account) pays the 15-yuan plan at once.
    const qint64 vipBefore = s.w.global.session().value().userInt("vip_time_seconds");
    // Tab 0, product 0, method 2, which is the balance.
    select(page, 0, 0, 2);
    EXPECT_EQ(ProductLogic::buyButtonText(page->state()), "立即购买 (￥15元)");
    page->dispatch(ProductActionCreator::onTapBuyButtonAction());
    ASSERT_TRUE(s.w.runUntil([&] { return s.lastDialog() && s.lastDialog()->title == "支付成功！"; }));
    EXPECT_EQ(s.lastDialog()->body, "已使用余额支付，获得30天VIP");
    EXPECT_EQ(s.lastDialog()->header, DialogSpec::Header::success);
    // Said once, in the dialog: no toast repeats it.
    EXPECT_FALSE(s.toasts().contains("已使用余额支付，获得30天VIP"));
    ASSERT_TRUE(s.w.runUntil([&] { return s.w.global.session().value().userInt("vip_time_seconds") > vipBefore; }));
    // Pressing the empty key dismisses the dialog without a choice.
    s.w.world.dialogs.press(QString()); // dismissed: the store stays
    s.w.settle();
    EXPECT_EQ(s.nav.topPath(), "/product/home");

    // Not enough balance for the 599 plan: the service's message, no dialog.
    const int dialogs = int(s.w.world.dialogs.shown.size());
    select(page, 2, 1, 2);
    page->dispatch(ProductActionCreator::onTapBuyButtonAction());
    ASSERT_TRUE(s.w.runUntil([&] { return s.toasts().contains("账户余额不足，请选择其他支付方式"); }));
    EXPECT_FALSE(page->state().isBuying);
    EXPECT_EQ(s.w.world.dialogs.shown.size(), dialogs);
}

TEST(ProductHome, PaymentAddressesAndOrderAnswersThatCannotBeUsed) {
    StoreWorld s;
    ProductHomePage *page = s.openStore();
    ASSERT_TRUE(page);
    // An in-app page goes to the browser on the desktop, with its toast.
    select(page, 1, 0, 3);
    page->dispatch(ProductActionCreator::onTapBuyButtonAction());
    ASSERT_TRUE(s.w.runUntil([&] { return s.w.world.urlOpener.opened.size() == 1; }));
    EXPECT_TRUE(s.toasts().contains("将通过系统默认浏览器打开支付链接.."));
    s.w.world.dialogs.press("close");

    // The browser fails: the toast names the address and the dialog stays.
    s.w.world.urlOpener.failOpen = true;
    select(page, 1, 0, 0);
    page->dispatch(ProductActionCreator::onTapBuyButtonAction());
    ASSERT_TRUE(s.w.runUntil([&] {
        return std::any_of(s.toasts().begin(), s.toasts().end(), [](const QString &t) { return t.startsWith("支付链接唤起失败: http://127.0.0.1:"); });
    }));
    EXPECT_EQ(s.w.world.dialogs.openCount(), 1);
    s.w.world.dialogs.press("close");

    // Addresses that are no web page never reach the browser.
    s.w.world.urlOpener.failOpen = false;
    const int opened = int(s.w.world.urlOpener.opened.size());
    // Each refused address gets a toast that names it and never reaches the opener. Each task
    // lives in its loop iteration until settle returns.
    for (const char *address : {"file:///etc/passwd", "javascript:alert(1)", ""}) {
        auto t = openPaymentPage(s.w.env, "OUT_APP_WEB_URL", QString::fromLatin1(address));
        s.w.settle();
        EXPECT_TRUE(s.toasts().contains(QStringLiteral("支付链接唤起失败: ") + address)) << address;
    }
    // An unknown page type opens nothing, so the opened count stays the same.
    auto other = openPaymentPage(s.w.env, "SOMETHING_ELSE", "http://127.0.0.1/x");
    s.w.settle();
    EXPECT_EQ(s.w.world.urlOpener.opened.size(), opened);

    // An order answer without a number: refused with its toast, no dialog.
    const int dialogs = int(s.w.world.dialogs.shown.size());
    // The create endpoint answers with null data, and the page refuses it with the empty-number
    // toast.
    DevFault nullData;
    nullData.body = DevFault::Body::nullData;
    s.w.server->setFault("/user/order/create", nullData);
    page->dispatch(ProductActionCreator::onTapBuyButtonAction());
    ASSERT_TRUE(s.w.runUntil([&] { return s.toasts().contains("创建订单失败，订单号为空"); }));
    EXPECT_EQ(s.w.world.dialogs.shown.size(), dialogs);
    EXPECT_FALSE(page->state().isBuying);
    // The faults are cleared before the next one is set, so the two never stack.
    s.w.server->clearFaults();

    // The service down: its toast, the page as it was.
    DevFault down;
    // A 503 from the create endpoint gives the network toast, and the page state and dialogs stay
    // as they were.
    down.httpStatus = 503;
    s.w.server->setFault("/user/order/create", down);
    page->dispatch(ProductActionCreator::onTapBuyButtonAction());
    ASSERT_TRUE(s.w.runUntil([&] { return s.toasts().contains("网络异常，请稍后重试"); }));
    EXPECT_FALSE(page->state().isBuying);
    EXPECT_EQ(s.w.world.dialogs.shown.size(), dialogs);
}

TEST(AccountCard, LinesButtonAndThePasswordVisibilityEveryCardFollows) {
    SessionData session;
    session.uiVisible = {{"global_entry_product", true}};
    session.local = {{"user", QVariantMap{{"email", "temp@x"}, {"password_raw", "pw123456"},
                                          {"flow_cycle_info_text", "本周期已用 1GB"}, {"product_buy_text", "购买套餐"}}}};
    UserInfoState card{.session = session, .fromPage = UserInfoState::productHome};
    // The mask is seven stars for an eight-character password, so it does not follow the length.
    EXPECT_EQ(UserInfoLook::secondLine(card), "临时密码: *******");
    card.showRawPassword = true;
    EXPECT_EQ(UserInfoLook::secondLine(card), "临时密码: pw123456");
    // From the product home the button offers a redemption code; with fromPage cleared it shows
    // the user's product_buy_text.
    EXPECT_EQ(UserInfoLook::buttonText(card), "用兑换码");
    card.fromPage.clear();
    EXPECT_EQ(UserInfoLook::buttonText(card), "购买套餐");
    // Without password_raw there is no password line, and the second line falls back to the flow
    // text.
    QVariantMap real = session.user();
    real.remove("password_raw");
    card.session.local["user"] = real;
    EXPECT_FALSE(UserInfoLook::hasPasswordLine(card));
    EXPECT_EQ(UserInfoLook::secondLine(card), "本周期已用 1GB");
    // Without global_entry_product in uiVisible, no button is shown.
    card.session.uiVisible.clear();
    EXPECT_FALSE(UserInfoLook::showsButton(card));

    // The visibility is stored and both cards (the store and the user home) follow at once.
    StoreWorld s;
    ProductHomePage *first = s.openStore();
    ProductHomePage *second = s.openStore(QStringLiteral("/product/home?from=user_home"));
    ASSERT_TRUE(first && second && first != second);
    const bool shown = first->state().userInfo.showRawPassword;
    // The toggle is sent to the second page only; the first follows through the stored setting.
    second->dispatch(UserInfoActionCreator::onTogglePasswordVisibilityAction());
    EXPECT_EQ(first->state().userInfo.showRawPassword, !shown);
    EXPECT_EQ(second->state().userInfo.showRawPassword, !shown);
    EXPECT_EQ(s.w.world.settings->getUser("userInfoShowRawPassword"), QVariant(!shown));
    // initialUserInfo reads the stored setting, so a new card starts with the same visibility.
    EXPECT_EQ(initialUserInfo(s.w.world.settings.get(), {}, {}).showRawPassword, !shown);
    // A long press copies the password without showing it in a toast.
    ASSERT_FALSE(s.w.global.userString("password_raw").isEmpty());
    second->dispatch(UserInfoActionCreator::onCopyTextAction(s.w.global.userString("password_raw")));
    EXPECT_EQ(s.w.world.clipboard.text, s.w.global.userString("password_raw"));
    EXPECT_EQ(s.toasts().last(), "已复制临时密码");
}

TEST(RedeemCodes, TheFieldCountsWithoutSpacesAndTheServiceDecides) {
    // Spaces are not counted: "ABCDE FGHIJ" is 10 letters and passes, 9 is too short, 17 too long,
    // and blank text asks for a code.
    const std::pair<const char *, const char *> messages[] = {
        {"", "请输入兑换码"},  {"   ", "请输入兑换码"}, {"ABCDEFGHI", "兑换码为10~16个字符"},
        {"ABCDE FGHIJ", ""}, {" ABCDEFGHIJ ", ""}, {"ABCDEFGHIJKLMNOP", ""}, {"ABCDEFGHIJKLMNOPQ", "兑换码为10~16个字符"},
    };
    for (const auto &[text, message] : messages)
        EXPECT_EQ(RedeemCodeField::message(QString::fromLatin1(text)), QString::fromUtf8(message)) << text;

    StoreWorld s;
    ProductHomePage *page = s.openStore();
    ASSERT_TRUE(page);
    RedeemCodeField *field = page->state().userInfo.redeemCodeField;
    ASSERT_TRUE(field);
    // Untouched, the empty field says nothing; pressing "确认兑换" on it brings its message.
    page->dispatch(UserInfoActionCreator::onTapUseRedemptionCodeAction());
    ASSERT_TRUE(s.lastDialog());
    EXPECT_EQ(field->errorText(), "");
    s.w.world.dialogs.press("yes");
    s.w.settle();
    EXPECT_EQ(field->errorText(), "请输入兑换码");
    ASSERT_EQ(s.w.world.dialogs.openCount(), 1);
    // The empty key dismisses the dialog before the next part.
    s.w.world.dialogs.press("");
    s.w.settle();
    // Typing alone brings it as well.
    {
        // A field made on its own shows its message as soon as text is set.
        RedeemCodeField typed;
        EXPECT_EQ(typed.errorText(), "");
        typed.setText("PMR");
        EXPECT_EQ(typed.errorText(), "兑换码为10~16个字符");
        typed.setText("");
        EXPECT_EQ(typed.errorText(), "请输入兑换码");
    }

    // Too short: the toast, no request, the dialog again with the code kept.
    page->dispatch(UserInfoActionCreator::onTapUseRedemptionCodeAction());
    ASSERT_TRUE(s.lastDialog());
    EXPECT_EQ(s.lastDialog()->title, "使用兑换码");
    // "PMR 12" is five characters without spaces, so no request is sent and no loading is shown.
    field->setText("PMR 12");
    s.w.world.dialogs.press("yes");
    s.w.settle();
    EXPECT_TRUE(s.toasts().contains("请输入正确的兑换码（10~16个字符）"));
    EXPECT_EQ(s.w.world.loading.shows, 0);
    EXPECT_EQ(s.w.world.dialogs.openCount(), 1);
    EXPECT_EQ(field->text(), "PMR 12");

    // A code the service does not know: its toast, the dialog again.
    field->setText("NOSUCHCODE01");
    s.w.world.dialogs.press("yes");
    ASSERT_TRUE(s.w.runUntil([&] { return s.toasts().contains("兑换码无效或已过期"); }));
    ASSERT_TRUE(s.w.runUntil([&] { return s.w.world.dialogs.openCount() == 1; }));
    EXPECT_EQ(s.lastDialog()->title, "使用兑换码");
    EXPECT_FALSE(s.w.world.loading.showing);

    // A seeded code typed with spaces: the new plan time comes with the answer.
    const qint64 before = s.w.global.session().value().userInt("vip_time_seconds");
    // Thirteen characters without spaces; the spaces are dropped before the count.
    field->setText("PMR VIP7 DAYS01");
    s.w.world.dialogs.press("yes");
    ASSERT_TRUE(s.w.runUntil([&] { return s.lastDialog()->title == "兑换成功！"; }));
    EXPECT_EQ(s.w.world.loading.lastText, "请求兑换中..");
    EXPECT_FALSE(s.w.world.loading.showing);
    EXPECT_TRUE(s.lastDialog()->body.startsWith("兑换成功，获得"));
    // The service counts the remaining time at each answer: a few seconds may pass between them.
    EXPECT_NEAR(double(s.w.global.session().value().userInt("vip_time_seconds")), double(before + 7 * 86400), 10);
    // The card's session follows the global session.
    EXPECT_EQ(page->state().userInfo.session.userInt("vip_time_seconds"),
              s.w.global.session().value().userInt("vip_time_seconds"));
    // "no" on the success dialog opens the bill page.
    s.w.world.dialogs.press("no"); // "查看权益记录"
    s.w.settle();
    EXPECT_EQ(s.nav.topPath(), "/user/bill");
}
