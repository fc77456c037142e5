// The store in the real root view, offscreen, against the reference service in-process: opened as
// the check-in flow opens it, the 59.9 plan bought in the browser and paid on the service's own
// page (the success dialog, the card's new plan time, the queries ending), the same in QR mode with
// the drawn code read back by zbarimg, the balance purchase of the 15-yuan plan, the privileges,
// the comparison and the redemption dialog; each look saved in both themes.

#include "DevServer.h"
#include "data/Global.h"
#include "routers/Navigator.h"
#include "support/ClientUi.h"
#include "support/LogCapture.h"
#include "support/QuickItems.h"
#include "support/TestService.h"
#include "ui/OverlayModels.h"
#include "ui/UiKit.h"
#include "widgets/node/NodeRoutes.h"
#include "widgets/store/paying/PayingAction.h"
#include "widgets/store/paying/ProductPayingPage.h"
#include "widgets/store/user_info/RedeemCodeField.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = ClientUi::waitMs;

QString decodeQr(const QImage &image) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qr.png"));
    image.save(file);
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    if (!zbar.waitForFinished(30000))
        return {};
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

struct StoreUi : ::testing::TestWithParam<bool> {
    static void SetUpTestSuite() { server = startTestService(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        ASSERT_NE(server, nullptr);
        server->reset();
        server->clearFaults();
        ui = std::make_unique<ClientUi>(server->baseUrl(), GetParam());
        ui->view.resize(420, 860);
    }
    void TearDown() override { ui.reset(); }

    Navigator *nav() const { return ui->nav(); }
    DialogModel *dialogs() const { return ui->dialogs(); }
    QQuickItem *named(const QString &name) const { return ui->named(name); }
    QString textOf(const QString &name) const { return ui->textOf(name); }
    bool settle() { return ui->settle(); }
    bool waitForPath(const QString &path) { return ui->waitForPath(path); }
    bool openScaffold() { return ui->openScaffold(); }
    void shoot(const QString &name) {
        const QString error = ui->shoot(QStringLiteral(POMAREL_SCREENSHOT_DIR "/store-%1-%2.png")
                                            .arg(name, GetParam() ? "dark" : "light"));
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
    void click(const QString &name) {
        QQuickItem *item = named(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        ui->click(item);
    }
    bool dialogTitled(const QString &title) const {
        const QList<DialogSpec> open = dialogs()->openSpecs();
        return !open.isEmpty() && open.last().title == title;
    }
    bool payingOpen() const {
        const QList<DialogSpec> open = dialogs()->openSpecs();
        return !open.isEmpty() && open.last().bodyComponent.toString().endsWith("PayingBody.qml");
    }
    PayingStore *payingStore() const {
        const QList<DialogSpec> open = dialogs()->openSpecs();
        for (const DialogSpec &spec : open)
            if (auto *s = qobject_cast<PayingStore *>(spec.bodyProperties.value("store").value<QObject *>()))
                return s;
        return nullptr;
    }
    void pressTop(const QString &key) { dialogs()->press(dialogs()->topId(), key); }
    bool payOnServicePage(const QString &address) {
        QNetworkAccessManager net;
        QNetworkReply *reply = net.post(QNetworkRequest(QUrl(address + "/confirm")), QByteArray());
        const bool done = waitUntil([&] { return reply->isFinished(); }, kWaitMs);
        reply->deleteLater();
        return done && reply->error() == QNetworkReply::NoError;
    }
    // Buys what is selected and waits for the paying dialog.
    void buy() {
        click("buyButton");
        ASSERT_TRUE(waitUntil([&] { return payingOpen(); }, kWaitMs));
        settle();
    }

    static std::unique_ptr<DevServer> server;
    std::unique_ptr<ClientUi> ui;
};
std::unique_ptr<DevServer> StoreUi::server;

} // namespace

TEST_P(StoreUi, BuyInTheBrowserAndByQrPayOnTheServicePageAndSeeTheNewPlanTime) {
    LogCapture log;
    ASSERT_TRUE(openScaffold());
    auto opened = nav()->jump(QString::fromLatin1(NodeRoutes::storeFromCheckIn));
    ASSERT_TRUE(waitForPath("/product/home"));
    ASSERT_TRUE(waitUntil([&] { return named("productCard_0") != nullptr; }, kWaitMs));
    settle();
    shoot("01-store");

    // The 59.9 plan in the browser.
    const QString timeBefore = textOf("userInfoVipTime");
    click("productTab_2");
    settle();
    click("payment_0");
    settle();
    buy();
    ASSERT_TRUE(waitUntil([&] { return ui->fakes.urlOpener.opened.size() == 1; }, kWaitMs));
    const QString address = ui->fakes.urlOpener.opened.first();
    EXPECT_TRUE(address.startsWith(server->baseUrl() + "/pay/P")) << address.toStdString();
    EXPECT_EQ(textOf("payingTitle"), "支付中");
    shoot("02-paying-browser");

    // "支付遇到问题" in the dialog: the explanation with the feedback button, above it.
    PayingStore *paying = payingStore();
    ASSERT_NE(paying, nullptr);
    paying->paymentQuestion();
    ASSERT_TRUE(waitUntil([&] { return dialogTitled("支付说明"); }, kWaitMs));
    settle();
    shoot("03-payment-explain-feedback");
    EXPECT_EQ(dialogs()->openSpecs().last().noText, "问题反馈");
    pressTop("yes");
    settle();

    ASSERT_TRUE(payOnServicePage(address));
    ASSERT_TRUE(waitUntil([&] { return dialogTitled("支付成功！"); }, kWaitMs));
    EXPECT_FALSE(payingOpen());
    ASSERT_TRUE(waitUntil([&] { return textOf("userInfoVipTime") != timeBefore; }, kWaitMs));
    settle();
    shoot("04-paid");
    // The queries have stopped with the dialog.
    const auto queries = [&] {
        return int(std::count_if(log.lines.begin(), log.lines.end(),
                                 [](const QString &l) { return l.contains("查询支付结果"); }));
    };
    const int asked = queries();
    waitUntil([] { return false; }, 3500);
    EXPECT_EQ(queries(), asked);
    pressTop(QString()); // dismissed: the store stays
    settle();

    // QR mode: the code is the payment address, the brand mark in its centre.
    click("payment_1");
    settle();
    buy();
    paying = payingStore();
    ASSERT_NE(paying, nullptr);
    ASSERT_TRUE(paying->qrMode());
    EXPECT_EQ(ui->fakes.urlOpener.opened.size(), 1); // no browser
    QQuickItem *qr = named("payingQrCode");
    ASSERT_NE(qr, nullptr);
    shoot("05-paying-qr");
    const QRectF box = qr->mapRectToScene(QRectF(-8, -8, qr->width() + 16, qr->height() + 16));
    const QImage shot = ui->view.grabWindow().copy(box.toRect());
    EXPECT_EQ(decodeQr(shot.scaled(shot.size() * 2)), paying->qrText());
    EXPECT_TRUE(paying->qrText().startsWith(server->baseUrl() + "/pay/P"));

    // Timed out (the window is run out at once instead of waiting fifteen minutes).
    paying->page()->dispatch(PayingActionCreator::onPayingTimeoutAction());
    settle();
    EXPECT_EQ(textOf("payingTitle"), "已超时");
    shoot("06-paying-timeout");
    click("dialogYesButton"); // "关闭"
    ASSERT_TRUE(waitUntil([&] { return !payingOpen(); }, kWaitMs));
    settle();

    // The balance pays the 15-yuan plan at once.
    click("productTab_0");
    settle();
    click("payment_2");
    settle();
    click("buyButton");
    ASSERT_TRUE(waitUntil([&] { return dialogTitled("支付成功！"); }, kWaitMs));
    EXPECT_EQ(dialogs()->openSpecs().last().body, "已使用余额支付，获得30天VIP");
    settle();
    // The message once, in the dialog; no toast says it again.
    EXPECT_FALSE(ui->root->uiKit()->toast()->isVisible() &&
                 ui->root->uiKit()->toast()->text() == "已使用余额支付，获得30天VIP");
    shoot("07-balance-paid");
    pressTop("yes"); // "返回" closes the store
    ASSERT_TRUE(waitForPath("/home/scaffold"));
}

TEST_P(StoreUi, PrivilegesComparisonPaymentsAndRedemptionCodes) {
    ASSERT_TRUE(openScaffold());
    // A plan without payment methods in the first level.
    ui->root->env().global->session().update([](SessionData &d) {
        QVariantMap first = d.productGroups.first().toMap();
        QVariantList products = first.value("product_list").toList();
        QVariantMap plan = products.first().toMap();
        plan["payment_method_list"] = QVariantList();
        products[0] = plan;
        first["product_list"] = products;
        d.productGroups[0] = first;
    });
    auto opened = nav()->jump(QStringLiteral("/product/home?from=node_more"));
    ASSERT_TRUE(waitForPath("/product/home"));
    click("productTab_0");
    settle();
    ASSERT_NE(named("noPayments"), nullptr);
    shoot("08-store-no-payment");

    click("paymentQuestion");
    ASSERT_TRUE(waitUntil([&] { return dialogTitled("支付说明"); }, kWaitMs));
    EXPECT_TRUE(dialogs()->openSpecs().last().noText.isEmpty());
    settle();
    shoot("09-payment-explain");
    pressTop("yes");
    settle();

    click("privilege_0");
    ASSERT_TRUE(waitUntil([&] { return dialogTitled("全部VIP节点"); }, kWaitMs));
    settle();
    shoot("10-privilege");
    pressTop("yes");
    settle();

    click("privilegeCompare");
    ASSERT_TRUE(waitForPath("/product/compare"));
    ASSERT_NE(named("comparePreferText"), nullptr);
    // The service's comparison picture, loaded: a drawing, not a pixel.
    QQuickItem *picture = named("compareImage");
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(waitUntil([&] { return picture->property("status").toInt() == 1; }, kWaitMs)); // Image.Ready
    EXPECT_GT(picture->implicitWidth(), 100);
    settle();
    shoot("11-compare");
    nav()->back();
    ASSERT_TRUE(waitForPath("/product/home"));

    // The redemption dialog: empty, a wrong length, a code the service refuses, a seeded one.
    click("userInfoButton");
    ASSERT_TRUE(waitUntil([&] { return dialogTitled("使用兑换码"); }, kWaitMs));
    settle();
    // Nothing typed yet: no message and no red border.
    EXPECT_EQ(named("redeemCodeError"), nullptr);
    shoot("12-redeem-empty");
    QQuickItem *input = named("redeemCodeInput");
    ASSERT_NE(input, nullptr);
    auto *field = qobject_cast<RedeemCodeField *>(input->parentItem()->property("field").value<QObject *>());
    ASSERT_NE(field, nullptr);
    field->setText("PMR12");
    settle();
    EXPECT_EQ(textOf("redeemCodeError"), "兑换码为10~16个字符");
    shoot("13-redeem-invalid");
    field->setText("NOSUCHCODE01");
    pressTop("yes");
    ASSERT_TRUE(
        waitUntil([&] { return ui->root->uiKit()->toast()->text() == "兑换码无效或已过期"; }, kWaitMs));
    ASSERT_TRUE(waitUntil([&] { return dialogTitled("使用兑换码"); }, kWaitMs));
    settle();
    shoot("14-redeem-failure");
    const QString timeBefore = textOf("userInfoVipTime");
    field->setText("PMRVIP7DAYS01");
    pressTop("yes");
    ASSERT_TRUE(waitUntil([&] { return dialogTitled("兑换成功！"); }, kWaitMs));
    ASSERT_TRUE(waitUntil([&] { return textOf("userInfoVipTime") != timeBefore; }, kWaitMs));
    settle();
    shoot("15-redeem-success");
}

INSTANTIATE_TEST_SUITE_P(Themes, StoreUi, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "dark" : "light"; });
