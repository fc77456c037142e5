// The account and help screens in the real root view, offscreen, against the reference service
// in-process: from "我的" through "账号切换" to a registered account shown on the user card, every
// look of the identifier field, the reset page counting down, the password change, the bind page,
// the FAQ with a tab chosen, a panel unfolded and an answer copied; each saved as a screenshot in
// both themes. The web page viewer is its own test: it loads the web engine into the process.

#include "DevServer.h"
#include "api/CloudApi.h"
#include "data/Global.h"
#include "main/AppRoot.h"
#include "routers/Navigator.h"
#include "support/FakeProxyChannel.h"
#include "support/QuickItems.h"
#include "support/Screenshot.h"
#include "support/TestWorld.h"
#include "ui/OverlayModels.h"
#include "ui/ThemeManager.h"
#include "ui/UiKit.h"
#include "widgets/account/forget_password/ForgetPasswordAction.h"
#include "widgets/account/forget_password/ForgetPasswordPage.h"
#include "widgets/misc/faq/FaqPage.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 30000;

// Types ASCII text into the focused item, key by key.
void typeText(QWindow *window, const QString &text) {
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

bool shownOnScreen(QQuickItem *item) {
    for (QQuickItem *i = item; i; i = i->parentItem())
        if (!i->isVisible() || i->opacity() == 0)
            return false;
    return true;
}

struct AccountUi : ::testing::TestWithParam<bool> {
    static void SetUpTestSuite() {
        DevServerOptions options;
        options.logRequests = false;
        options.passwordHashIterations = 1000;
        server = new DevServer(options);
        ASSERT_TRUE(server->start());
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (GetParam())
            fakes.preferences.values.insert(ThemeManager::preferenceKey, "dark");
        Platform platform = fakes.env.platform;
        platform.window = nullptr;
        platform.proxyChannel = &channel;
        platform.apiRootOverride = server->baseUrl();
        server->reset();
        server->clearFaults();
        root = std::make_unique<AppRoot>(platform);
        root->env().cloudApi->mirrorLocations.clear();
        root->attach(&view);
        view.show();
    }
    void TearDown() override { root.reset(); }

    Navigator *nav() const { return root->env().navigator; }
    QQuickItem *named(const QString &name) const {
        return QuickItems::find(view.contentItem(), [&](QQuickItem *i) { return i->objectName() == name && shownOnScreen(i); });
    }
    bool settle() {
        QObject *stack = view.rootObject()->findChild<QObject *>("pageStack");
        if (!waitUntil([&] { return stack && !stack->property("busy").toBool(); }, kWaitMs))
            return false;
        waitUntil([] { return false; }, 450);
        return true;
    }
    bool waitForPath(const QString &path) {
        return waitUntil([&] { return nav()->topPath() == path; }, kWaitMs) && settle();
    }
    void shoot(const QString &name) {
        const QString file = QStringLiteral(POMAREL_SCREENSHOT_DIR "/account-%1-%2.png")
                                 .arg(name, GetParam() ? "dark" : "light");
        const QString error = Screenshot::save(view, file, kWaitMs);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
    DialogModel *dialogs() const { return root->uiKit()->dialogs(); }
    bool openScaffold() {
        if (!waitUntil([&] { return nav()->topPath() == "/home/guide" || nav()->topPath() == "/home/scaffold"; },
                       kWaitMs))
            return false;
        if (nav()->topPath() == "/home/guide")
            nav()->pushReplacementNamed("/home/scaffold");
        return waitForPath("/home/scaffold") &&
               waitUntil([&] { return root->env().global->globalApiLoaded(); }, kWaitMs);
    }
    void click(QQuickItem *item) { QuickItems::click(view, item); }
    /// Clicks into a field of the form and types.
    void typeInto(const QString &field, const QString &text) {
        QQuickItem *f = named(field);
        ASSERT_NE(f, nullptr) << field.toStdString();
        QQuickItem *input = f->property("field").value<QQuickItem *>();
        ASSERT_NE(input, nullptr);
        click(input);
        ASSERT_TRUE(waitUntil([&] { return input->hasActiveFocus(); }, kWaitMs));
        typeText(&view, text);
    }
    QString statusText() const {
        QQuickItem *status = named("identifierStatus");
        if (!status)
            return {};
        QQuickItem *label = QuickItems::find(status, [](QQuickItem *i) {
            return i->property("text").isValid() && !i->property("name").isValid() &&
                   !i->property("text").toString().isEmpty();
        });
        return label ? label->property("text").toString() : QString();
    }

    static DevServer *server;
    TestWorld fakes;
    FakeProxyChannel channel;
    QQuickView view;
    std::unique_ptr<AppRoot> root;
};
DevServer *AccountUi::server = nullptr;

} // namespace

TEST_P(AccountUi, RegisterFromTheUserTabAndEveryIdentifierLook) {
    ASSERT_TRUE(openScaffold());
    click(named("tabButton1"));
    ASSERT_TRUE(waitUntil([&] { return named("menu_/user/account/switch") != nullptr; }, kWaitMs));
    settle();
    // The device's temporary account is offered a bind.
    EXPECT_NE(named("menu_/user/account/bind"), nullptr);
    // The row may lie below the fold of the user tab.
    if (QuickItems::reveal(named("menu_/user/account/switch")))
        settle();
    click(named("menu_/user/account/switch"));
    ASSERT_TRUE(waitForPath("/user/account/switch"));
    shoot("01-switch-nothing-known");

    // A wrong identifier, then the field is left: its message.
    typeInto("identifierField", "not-an-address");
    QTest::keyClick(&view, Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return named("identifierField")->property("errorText").toString() == "邮箱或手机号不支持"; },
                          kWaitMs));
    settle();
    shoot("02-switch-identifier-error");

    // A new address, slow to answer: checking, then new.
    DevFault slow;
    slow.dripMs = 15;
    server->setFault("/user/account/check-is-registed", slow);
    QQuickItem *input = named("identifierField")->property("field").value<QQuickItem *>();
    click(input);
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    typeText(&view, "fresh.user@example.com");
    QTest::keyClick(&view, Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return statusText() == "检查中"; }, kWaitMs));
    shoot("03-switch-checking");
    ASSERT_TRUE(waitUntil([&] { return statusText() == "未注册"; }, kWaitMs));
    server->clearFaults();
    settle();
    EXPECT_NE(named("inviteField"), nullptr);
    EXPECT_EQ(named("submitButton")->property("text").toString(), "注册");

    // The password, shown in clear with the eye, and the registration.
    typeInto("passwordField", "Fresh-2024");
    click(named("passwordEye"));
    settle();
    shoot("04-switch-new");
    click(named("submitButton"));
    ASSERT_TRUE(waitUntil([&] { return dialogs()->openCount() == 1; }, kWaitMs));
    settle();
    shoot("05-switch-registered-dialog");
    EXPECT_EQ(dialogs()->openSpecs().last().body, "当前账号: fresh.user@example.com");
    dialogs()->press(dialogs()->topId(), "yes");
    ASSERT_TRUE(waitForPath("/home/scaffold"));
    // The user card shows the new account, without any reload of its own.
    QQuickItem *title = named("userInfoEmail");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), "fresh.user@example.com");
    // A real account: "账号绑定 当前为临时账号" is gone.
    ASSERT_TRUE(waitUntil([&] { return named("menu_/user/account/bind") == nullptr; }, kWaitMs));
    settle();
    shoot("06-user-card-after-switch");

    // The same address again: registered.
    auto again = nav()->jump("/user/account/switch");
    ASSERT_TRUE(waitForPath("/user/account/switch"));
    typeInto("identifierField", "fresh.user@example.com");
    QTest::keyClick(&view, Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return statusText() == "已注册"; }, kWaitMs));
    settle();
    EXPECT_EQ(named("inviteField"), nullptr);
    shoot("07-switch-registered");
}

TEST_P(AccountUi, ResetChangeAndBindPages) {
    ASSERT_TRUE(openScaffold());
    auto toBind = nav()->jump("/user/account/bind");
    ASSERT_TRUE(waitForPath("/user/account/bind"));
    EXPECT_EQ(named("submitButton")->property("text").toString(), "登录或注册后绑定");
    shoot("08-bind");
    nav()->back();

    auto toReset = nav()->jump("/user/account/forget-password");
    ASSERT_TRUE(waitForPath("/user/account/forget-password"));
    typeInto("identifierField", "13800138000");
    auto *page = dynamic_cast<UserAccountForgetPasswordPage *>(nav()->top());
    ASSERT_NE(page, nullptr);
    // A countdown as after a sent code (the account does not exist here, so none is sent).
    page->dispatch(ForgetPasswordActionCreator::onSetCurrentStepAction());
    page->dispatch(ForgetPasswordActionCreator::onSetFetchingVerifyCodeCountDownAction(59));
    typeInto("codeField", "123456");
    typeInto("newPasswordField", "Reset-2024");
    ASSERT_TRUE(waitUntil([&] { return named("countDown") != nullptr; }, kWaitMs));
    settle();
    EXPECT_FALSE(named("identifierField")->property("field").value<QQuickItem *>()->isEnabled());
    shoot("09-reset-countdown");
    nav()->back();
    ASSERT_TRUE(waitForPath("/home/scaffold"));

    auto toChange = nav()->jump("/user/account/change-password");
    ASSERT_TRUE(waitForPath("/user/account/change-password"));
    typeInto("oldPasswordField", "abcdef");
    typeInto("newPasswordField", "New-2024");
    click(named("unbindOthers"));
    settle();
    shoot("10-change-password");
}

TEST_P(AccountUi, FaqTabsPanelsAndCopy) {
    ASSERT_TRUE(openScaffold());
    auto toFaq = nav()->jump("/misc/faq?category=1&child=1");
    ASSERT_TRUE(waitForPath("/misc/faq"));
    auto *faq = dynamic_cast<MiscFaqPage *>(nav()->top());
    ASSERT_NE(faq, nullptr);
    ASSERT_GE(faq->state().groups.size(), 2);
    EXPECT_EQ(faq->state().currentTab, 1);
    // The second tab's second question is open from the route; its first one unfolds on a tap.
    ASSERT_TRUE(waitUntil([&] { return named("faqRow_1_0") != nullptr; }, kWaitMs));
    QuickItems::click(view, named("faqRow_1_0"), 0.5, 0.05);
    ASSERT_TRUE(waitUntil([&] { return faq->state().groups[1].items[0].isExpanded; }, kWaitMs));
    settle();
    shoot("11-faq-second-tab");

    // A long press on an answer offers "复制", which copies it.
    QQuickItem *row = named("faqRow_1_1");
    QQuickItem *answer = QuickItems::find(row, [](QQuickItem *i) { return i->objectName() == "faqAnswer"; });
    ASSERT_NE(answer, nullptr);
    const QPoint at = answer->mapToScene(QPointF(answer->width() / 2, answer->height() / 2)).toPoint();
    QTest::mousePress(&view, Qt::LeftButton, {}, at);
    QTest::qWait(1000);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
    ASSERT_TRUE(waitUntil([&] { return named("copyMenuItem") != nullptr; }, kWaitMs));
    settle();
    shoot("12-faq-copy-menu");
    click(named("copyMenuItem"));
    ASSERT_TRUE(waitUntil([&] { return !fakes.clipboard.text.isEmpty(); }, kWaitMs));
    EXPECT_EQ(fakes.clipboard.text, answer->property("text").toString());
    nav()->back();
    ASSERT_TRUE(waitForPath("/home/scaffold"));

    // Nothing published: the note instead of tabs.
    root->env().global->session().update([](SessionData &d) { d.faqGroups.clear(); });
    auto toEmpty = nav()->jump("/misc/faq");
    ASSERT_TRUE(waitForPath("/misc/faq"));
    EXPECT_NE(named("faqEmpty"), nullptr);
    shoot("13-faq-empty");
}

INSTANTIATE_TEST_SUITE_P(Themes, AccountUi, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "dark" : "light"; });
