// The account pages against the reference service over real HTTP: register, switch away and log
// back in, the automatic login on "already registered", binding a device account, the password
// reset with the code read back from the service, the password change; and what goes wrong:
// wrong passwords, a service that is down, answers without a session, double presses. No
// password or code ever reaches a log line, a toast or the clipboard.

#include "NodeWorld.h"
#include "api/AccountCalls.h"
#include "common/Tools.h"
#include "support/LogCapture.h"
#include "widgets/account/bind/BindPage.h"
#include "widgets/account/change_password/ChangePasswordAction.h"
#include "widgets/account/change_password/ChangePasswordFields.h"
#include "widgets/account/change_password/ChangePasswordPage.h"
#include "widgets/account/forget_password/ForgetPasswordAction.h"
#include "widgets/account/forget_password/ForgetPasswordEffect.h"
#include "widgets/account/forget_password/ForgetPasswordFields.h"
#include "widgets/account/forget_password/ForgetPasswordPage.h"
#include "widgets/account/forget_password/ForgetPasswordReducer.h"
#include "widgets/account/reg_form/FormField.h"
#include "widgets/account/reg_form/RegFormAction.h"
#include "widgets/account/reg_form/RegFormFields.h"
#include "widgets/account/switch/SwitchPage.h"

#include <gtest/gtest.h>

namespace {

// Builds the page with the world's env and empty route parameters, starts it, and disposes of it
// when the wrapper is destroyed. Recreating a page therefore means resetting the holder.
template <class P> struct Started {
    explicit Started(NodeWorld &w)
        : page(std::make_unique<P>(w.env, RouteParams{})) {
        page->start();
    }
    ~Started() { page->dispose(); }
    const auto &state() const { return page->state(); }
    std::unique_ptr<P> page;
};

struct FormPage {
    // P must derive from UserAccountSwitchPage, since the page is stored through that type; the
    // bind page is opened this way.
    template <class P = UserAccountSwitchPage> static FormPage open(NodeWorld &w) {
        FormPage f;
        f.page = std::make_unique<P>(w.env, RouteParams{});
        f.page->start();
        return f;
    }
    // After a move the source's page is null, so only the owner that holds the page disposes of
    // it.
    ~FormPage() {
        if (page)
            page->dispose();
    }
    FormPage() = default;
    FormPage(FormPage &&) = default;
    const RegFormState &form() const { return page->state().regForm; }
    RegFormFields &fields() const { return *page->state().regForm.fields; }
    void dispatch(const Action &a) const { page->dispatch(a); }
    std::unique_ptr<UserAccountSwitchPage> page;
};

// The email in the global user data, which tracks the current session.
QString userEmail(NodeWorld &w) {
    return w.global.userString("email");
}

// Types an identifier and leaves the field: the check runs and answers.
void typeIdentifier(NodeWorld &w, FormPage &f, const QString &id) {
    // The field, not the form state, is the source of truth for the text.
    f.fields().email.setText(id);
    f.dispatch(RegFormActionCreator::identifierEdited());
    f.dispatch(RegFormActionCreator::emailCheckAndVerify());
    // The wait ends once the check is no longer running: false after an answer, or nullopt after a
    // failed check. The ASSERT only returns from this helper.
    ASSERT_TRUE(w.runUntil([&] { return f.form().isCheckingEmailRegisted != true; }));
}

// Presses the button and waits until the request and the dialog are over.
void submitAndWait(NodeWorld &w, FormPage &f, int dialogsBefore) {
    f.dispatch(RegFormActionCreator::submitFormData());
    ASSERT_TRUE(w.runUntil([&] {
        // Any toast ends the wait, so toasts left from earlier would end it at once. Callers that
        // expect a toast clear the list first.
        return !f.form().isSubmittingForm && f.form().isCheckingEmailRegisted != true &&
               (w.world.dialogs.shown.size() > dialogsBefore || !w.world.toast.texts.isEmpty());
    }));
}

// Registers `id` with `password` through the switch page.
void registerAccount(NodeWorld &w, const QString &id, const QString &password) {
    // The identifier must read as unregistered, so this always goes through registration. The
    // queued "yes" answers the success dialog.
    FormPage f = FormPage::open(w);
    typeIdentifier(w, f, id);
    ASSERT_EQ(f.form().emailIsRegisted, false);
    f.fields().password.setText(password);
    const int before = int(w.world.dialogs.shown.size());
    w.world.dialogs.autoPress.push_back("yes");
    submitAndWait(w, f, before);
    // The stored email drops spaces and is lowercased, so "13800138000" stays as typed.
    ASSERT_EQ(userEmail(w), AccountCalls::withoutSpaces(id).toLower());
}

} // namespace

TEST(AccountForm, LooksOfTheIdentifierAndTheButton) {
    RegFormState s;
    struct Case {
        std::optional<bool> checking, registered;
        bool bind;
        RegFormLook::IdentifierStatus status;
        const char *statusText, *button;
        bool invite, locked;
    };
    using St = RegFormLook::IdentifierStatus;
    // Only an unregistered answer shows the invite code, and only a running check locks the
    // identifier. On the bind page the button texts change.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false, St::none, "", "登录或注册", false, false},
        {true, std::nullopt, false, St::checking, "检查中", "登录或注册", false, true},
        {false, true, false, St::registered, "已注册", "登录", false, false},
        {false, false, false, St::unregistered, "未注册", "注册", true, false},
        {false, false, true, St::unregistered, "未注册", "注册后绑定", true, false},
        {std::nullopt, std::nullopt, true, St::none, "", "登录或注册后绑定", false, false},
    };
    // The same state is reused, but each case sets all three inputs, so no case leaks into the
    // next.
    for (const Case &c : cases) {
        s.isCheckingEmailRegisted = c.checking;
        s.emailIsRegisted = c.registered;
        s.inBindAccountPage = c.bind;
        EXPECT_EQ(RegFormLook::identifierStatus(s), c.status);
        EXPECT_EQ(RegFormLook::identifierStatusText(s), QString::fromUtf8(c.statusText));
        EXPECT_EQ(RegFormLook::submitText(s), QString::fromUtf8(c.button));
        EXPECT_EQ(RegFormLook::showsInviteCode(s), c.invite);
        EXPECT_EQ(RegFormLook::identifierLocked(s), c.locked);
    }
}

TEST(AccountForm, FieldMessages) {
    struct Case {
        QString (*rule)(const QString &);
        const char *text, *message;
    };
    const Case cases[] = {
        {&AccountRules::loginIdentifier, "  ", "请输入邮箱或手机号"},
        {&AccountRules::loginIdentifier, "someone@", "邮箱或手机号不支持"},
        {&AccountRules::loginIdentifier, " a b@example.com ", ""},
        {&AccountRules::loginIdentifier, "138 0013 8000", ""},
        {&AccountRules::resetIdentifier, "12345", "邮箱或手机号格式不支持"},
        {&AccountRules::password, "", "请输入密码"},
        {&AccountRules::password, "ab1", "密码为6-24位"},
        {&AccountRules::password, "abcdef", "密码强度不够"},
        {&AccountRules::password, "abc123", ""},
        {&AccountRules::inviteCode, "", ""},
        {&AccountRules::inviteCode, "ABCDEFG", ""},
        {&AccountRules::inviteCode, "ABC1EFG", "邀请码为7位字母"},
        {&AccountRules::verifyCode, " ", "请输入验证码"},
        {&AccountRules::verifyCode, "12345", "验证码为6位数字"},
        {&AccountRules::verifyCode, "012 345", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.rule(QString::fromUtf8(c.text)), QString::fromUtf8(c.message)) << c.text;

    // The identifier shows its message only when validated and drops it on the next change; the
    // password follows every change.
    FormField id(&AccountRules::loginIdentifier, false);
    // The second argument false means the error appears only after validate().
    id.setText("x");
    EXPECT_EQ(id.errorText(), "");
    EXPECT_FALSE(id.validate());
    EXPECT_EQ(id.errorText(), "邮箱或手机号不支持");
    id.setText("xy");
    EXPECT_EQ(id.errorText(), "");
    // With true the error follows every change.
    FormField password(&AccountRules::password, true);
    password.setText("abc");
    EXPECT_EQ(password.errorText(), "密码为6-24位");
}

TEST(AccountForm, RegisterSwitchAwayAndLogBackIn) {
    NodeWorld w;
    // refresh starts on the device account; its token is kept to show the new account gets another
    // one.
    ASSERT_TRUE(w.refresh());
    const QString deviceToken = w.api.token;
    // From here on, log lines are captured for the request counts and the secret checks at the
    // end.
    LogCapture logs;

    // The first press before any check only runs the check.
    FormPage f = FormPage::open(w);
    // Padded and mixed case. The dialog later shows the address trimmed but with its case, while
    // the stored email is lowercased.
    f.fields().email.setText(" New.User@example.com ");
    f.fields().password.setText("Secret-42");
    f.dispatch(RegFormActionCreator::submitFormData());
    EXPECT_EQ(f.form().isCheckingEmailRegisted, true);
    EXPECT_TRUE(RegFormLook::identifierLocked(f.form()));
    ASSERT_TRUE(w.runUntil([&] { return f.form().isCheckingEmailRegisted == false; }));
    EXPECT_EQ(f.form().emailIsRegisted, false);
    EXPECT_TRUE(w.world.dialogs.shown.isEmpty());
    EXPECT_EQ(RegFormLook::submitText(f.form()), "注册");

    // An invitation code typed before the answer stays; an invalid one stops the submission.
    f.fields().inviteCode.setText("abc");
    f.dispatch(RegFormActionCreator::submitFormData());
    EXPECT_FALSE(f.form().isSubmittingForm);
    EXPECT_EQ(f.fields().inviteCode.errorText(), "邀请码为7位字母");
    // An empty invite code is allowed, so clearing it lets the next press through.
    f.fields().inviteCode.setText("");

    // Two presses: one request.
    w.world.dialogs.autoPress.push_back("yes");
    f.dispatch(RegFormActionCreator::submitFormData());
    f.dispatch(RegFormActionCreator::submitFormData());
    ASSERT_TRUE(w.runUntil([&] { return !w.world.dialogs.shown.isEmpty(); }));
    // Log lines with the register path and the request marker are counted; the second press while
    // submitting sends nothing.
    EXPECT_EQ(logs.lines.filter("[API][POST] /user/account/regist").filter("请求").size(), 1);
    const DialogSpec &done = w.world.dialogs.shown.last();
    EXPECT_EQ(done.title, "注册成功");
    EXPECT_EQ(done.body, "当前账号: New.User@example.com");
    EXPECT_EQ(done.yesText, "返回我的");
    // The success dialog can only be closed with its button.
    EXPECT_FALSE(done.dismissOnTapOutside);
    EXPECT_FALSE(done.dismissOnBackKey);
    // The session is the new account's: every page follows it, every request carries its token.
    EXPECT_EQ(userEmail(w), "new.user@example.com");
    EXPECT_NE(w.api.token, deviceToken);
    EXPECT_FALSE(w.global.userBool("is_temporary"));
    EXPECT_EQ(f.page->state().session.userString("email"), "new.user@example.com");

    // Switch to another account, then back with a wrong and then the right password.
    registerAccount(w, "13800138000", "Other-777");
    FormPage back = FormPage::open(w);
    typeIdentifier(w, back, "new.user@example.com");
    EXPECT_EQ(back.form().emailIsRegisted, true);
    EXPECT_EQ(RegFormLook::submitText(back.form()), "登录");
    back.fields().password.setText("Wrong-000");
    const int dialogs = int(w.world.dialogs.shown.size());
    // Cleared so the wrong-password toast is the one that ends submitAndWait.
    w.world.toast.texts.clear();
    submitAndWait(w, back, dialogs);
    EXPECT_EQ(w.world.toast.texts.value(0), "密码错误，请重新输入");
    // A failed login leaves the other account's session in place.
    EXPECT_EQ(userEmail(w), "13800138000");
    EXPECT_EQ(back.fields().password.text(), "Wrong-000");
    back.fields().password.setText("Secret-42");
    w.world.dialogs.autoPress.push_back("yes");
    // The failure showed no dialog, so the same count is still the baseline.
    submitAndWait(w, back, dialogs);
    EXPECT_EQ(w.world.dialogs.shown.last().title, "登录成功");
    EXPECT_EQ(userEmail(w), "new.user@example.com");

    // Editing the identifier forgets the answer.
    back.fields().email.setText("someone.else@example.com");
    back.dispatch(RegFormActionCreator::identifierEdited());
    // The answer goes back to nullopt, and the button falls back to the undecided text.
    EXPECT_EQ(back.form().emailIsRegisted, std::nullopt);
    EXPECT_EQ(RegFormLook::submitText(back.form()), "登录或注册");

    // The passwords that were typed must not appear in the log or in any toast.
    for (const char *secret : {"Secret-42", "Other-777", "Wrong-000"}) {
        EXPECT_FALSE(logs.joined().contains(secret)) << secret;
        EXPECT_FALSE(w.world.toast.texts.join('\n').contains(secret)) << secret;
    }
    EXPECT_TRUE(w.world.clipboard.text.isEmpty());
}

TEST(AccountForm, RegisteredMeanwhileLogsInAndStopsTheProxy) {
    NodeWorld w;
    ASSERT_TRUE(w.refresh());
    FormPage f = FormPage::open(w);
    // The form holds an unregistered answer that becomes stale once the next line registers the
    // address.
    typeIdentifier(w, f, "late@example.com");
    ASSERT_EQ(f.form().emailIsRegisted, false);
    // Someone registers the address before this form is sent.
    registerAccount(w, "late@example.com", "Late-2024");

    // The proxy runs: a successful login stops it with a toast.
    w.proxy.setVpnIsOpen(true);
    w.channel.scriptedOnly = false;
    w.channel.running = true;
    f.fields().password.setText("Late-2024");
    w.world.toast.texts.clear();
    const int dialogs = int(w.world.dialogs.shown.size());
    w.world.dialogs.autoPress.push_back("yes");
    // The register request is refused as already registered and a login with the form's password
    // follows. It succeeds because the password matches.
    f.dispatch(RegFormActionCreator::submitFormData());
    ASSERT_TRUE(w.runUntil([&] { return int(w.world.dialogs.shown.size()) > dialogs; }));
    EXPECT_EQ(w.world.dialogs.shown.last().title, "登录成功");
    // The form updates its answer to registered.
    EXPECT_EQ(f.form().emailIsRegisted, true);
    EXPECT_TRUE(w.world.toast.texts.contains("当前账号已切换，请重新连接VPN"));
    EXPECT_FALSE(w.proxy.vpnIsOpen());
    // The fake channel records at least one stopVPN call.
    EXPECT_GE(w.channel.count("stopVPN"), 1);
}

// The automatic login after "already registered" fails (another password): one retry, no loop.
TEST(AccountForm, RegisteredMeanwhileWithAnotherPasswordStopsAfterOneLogin) {
    NodeWorld w;
    ASSERT_TRUE(w.refresh());
    FormPage f = FormPage::open(w);
    typeIdentifier(w, f, "taken@example.com");
    registerAccount(w, "taken@example.com", "Theirs-1");
    // Captured only after the other registration, so the counts below cover this form's requests
    // alone.
    LogCapture logs;
    f.fields().password.setText("Mine-2222");
    w.world.toast.texts.clear();
    const int dialogs = int(w.world.dialogs.shown.size());
    // No "yes" is queued, and no dialog is expected at all.
    f.dispatch(RegFormActionCreator::submitFormData());
    ASSERT_TRUE(w.runUntil([&] { return w.world.toast.texts.contains("密码错误，请重新输入"); }));
    // Lets any pending work finish, so a second login would show up in the counts.
    w.settle();
    EXPECT_EQ(logs.lines.filter("/user/account/regist] 请求").size(), 1);
    EXPECT_EQ(logs.lines.filter("/user/account/login] 请求").size(), 1);
    EXPECT_EQ(int(w.world.dialogs.shown.size()), dialogs);
    EXPECT_FALSE(f.form().isSubmittingForm);
    EXPECT_EQ(f.form().emailIsRegisted, true);
    EXPECT_EQ(f.fields().password.text(), "Mine-2222");
    EXPECT_EQ(userEmail(w), "taken@example.com"); // the other form's account, unchanged
}

TEST(AccountForm, FailuresKeepTheInput) {
    NodeWorld w;
    ASSERT_TRUE(w.refresh());
    registerAccount(w, "kept@example.com", "Kept-1234");
    FormPage f = FormPage::open(w);
    typeIdentifier(w, f, "kept@example.com");
    f.fields().password.setText("Kept-1234");

    struct Case {
        const char *name;
        DevFault fault;
        bool check; // the fault is on the account check, not the login
    };
    // drop serves both the login and the check case.
    DevFault drop;
    drop.body = DevFault::Body::drop;
    DevFault nullData;
    nullData.body = DevFault::Body::nullData;
    DevFault wrongToken;
    wrongToken.body = DevFault::Body::wrongTypes;
    // Only user_data gets the wrong type, which makes the body unusable for a login.
    wrongToken.fields = {"user_data"};
    DevFault status;
    status.httpStatus = 502;
    const Case cases[] = {
        {"connection dropped", drop, false},
        {"no data", nullData, false},
        {"user record of another type", wrongToken, false},
        {"gateway error", status, false},
        {"check without an answer", drop, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString sessionBefore = w.api.token;
        w.server->clearFaults();
        w.server->setFault(c.check ? "/user/account/check-is-registed" : "/user/account/login", c.fault);
        // The check case comes last, since it leaves the form without an answer.
        if (c.check) {
            typeIdentifier(w, f, "kept@example.com");
            // A failed check forgets both answers; the user may try again.
            EXPECT_EQ(f.form().isCheckingEmailRegisted, std::nullopt);
            EXPECT_EQ(f.form().emailIsRegisted, std::nullopt);
            continue;
        }
        const int dialogs = int(w.world.dialogs.shown.size());
        w.world.toast.texts.clear();
        // No dialog, no submission running, both inputs kept and the token unchanged mean nothing
        // was applied.
        submitAndWait(w, f, dialogs);
        EXPECT_EQ(int(w.world.dialogs.shown.size()), dialogs);
        EXPECT_FALSE(f.form().isSubmittingForm);
        EXPECT_EQ(f.fields().email.text(), "kept@example.com");
        EXPECT_EQ(f.fields().password.text(), "Kept-1234");
        EXPECT_EQ(w.api.token, sessionBefore);
    }
}

TEST(AccountForm, BindMergesTheDeviceAccount) {
    NodeWorld w;
    ASSERT_TRUE(w.refresh());
    // refresh leaves a temporary device account, which the bind merges.
    ASSERT_TRUE(w.global.userBool("is_temporary"));
    FormPage f = FormPage::open<UserAccountBindPage>(w);
    // The bind page subclass sets the bind flag in the form state.
    EXPECT_TRUE(f.form().inBindAccountPage);
    typeIdentifier(w, f, "bound@example.com");
    EXPECT_EQ(RegFormLook::submitText(f.form()), "注册后绑定");
    f.fields().password.setText("Bound-99");
    w.world.dialogs.autoPress.push_back("yes");
    LogCapture logs;
    // 0 is passed as the dialog baseline.
    submitAndWait(w, f, 0);
    // The register request lists device_id among its parameters, which is how the device account
    // is bound.
    EXPECT_TRUE(logs.has("参数: [device_id,email,invite_code,password]"));
    EXPECT_EQ(userEmail(w), "bound@example.com");
    EXPECT_FALSE(w.global.userBool("is_temporary"));
}

TEST(ForgetPassword, CodeCountdownAndReset) {
    NodeWorld w;
    ASSERT_TRUE(w.refresh());
    registerAccount(w, "forgot@example.com", "Before-11");
    LogCapture logs;

    // Held through a pointer so the page can be destroyed and reopened inside the wait.
    auto p = std::make_unique<Started<UserAccountForgetPasswordPage>>(w);
    ForgetPasswordFields *f = p->state().fields;
    f->email.setText("forgot@example.com");
    // The first press only checks the account; the second asks for the code.
    p->page->dispatch(ForgetPasswordActionCreator::tapFetchVerifyCode());
    ASSERT_TRUE(w.runUntil([&] { return p->state().isCheckingEmailRegisted == false; }));
    EXPECT_EQ(p->state().emailIsRegisted, true);
    EXPECT_EQ(p->state().submitStep, 0);
    p->page->dispatch(ForgetPasswordActionCreator::tapFetchVerifyCode());
    // A step of 1 means the code was requested, and the countdown starts at 59.
    ASSERT_TRUE(w.runUntil([&] { return p->state().submitStep == 1; }, 1));
    EXPECT_EQ(p->state().fetchingVerifyCodeCountDown, 59);
    EXPECT_EQ(ForgetPasswordLook::countDownText(p->state()), "59秒后获取");
    EXPECT_TRUE(ForgetPasswordLook::identifierLocked(p->state()));
    // The code is read back from the reference service; it is 6 digits, matching the verifyCode
    // rule.
    const QString code = w.server->lastVerificationCode("forgot@example.com");
    ASSERT_EQ(code.size(), 6);

    // Leaving and coming back inside the wait: the countdown goes on, no second code is sent.
    w.world.clock.advance(995 * 10);
    // After 9.95 seconds of simulated time the count reads 49.
    EXPECT_EQ(p->state().fetchingVerifyCodeCountDown, 49);
    p.reset();
    p = std::make_unique<Started<UserAccountForgetPasswordPage>>(w);
    // The new page has its own fields, so the pointer is fetched again.
    f = p->state().fields;
    EXPECT_EQ(p->state().submitStep, 0);
    // The countdown outlives the page, while the step starts over at 0.
    EXPECT_GT(p->state().fetchingVerifyCodeCountDown, 40);
    f->email.setText("forgot@example.com");
    p->page->dispatch(ForgetPasswordActionCreator::tapFetchVerifyCode());
    w.settle();
    // A press inside the wait sends no new code, so the service's last code is the same.
    EXPECT_EQ(w.server->lastVerificationCode("forgot@example.com"), code);
    w.world.clock.advance(60 * 1000);
    EXPECT_EQ(p->state().fetchingVerifyCodeCountDown, 0);
    EXPECT_EQ(ForgetPasswordLook::countDownText(p->state()), "");

    // A wrong code: the service says so, the page keeps the input. (The account check of this
    // visit answers first: a press before it only starts it.)
    p->page->dispatch(ForgetPasswordActionCreator::emailCheckAndVerify());
    ASSERT_TRUE(w.runUntil([&] { return p->state().isCheckingEmailRegisted == false; }));
    // Picks a six-digit code that is certainly not the real one.
    f->verifyCode.setText("000000" == code ? "111111" : "000000");
    // The space in the new password is dropped on sending; the later login uses "After22x".
    f->newPassword.setText("After 22x");
    p->page->dispatch(ForgetPasswordActionCreator::onUiUpdate());
    // onUiUpdate refreshes the derived state, after which submitting is enabled.
    EXPECT_TRUE(ForgetPasswordLook::submitEnabled(p->state()));
    w.world.toast.texts.clear();
    p->page->dispatch(ForgetPasswordActionCreator::submitFormData());
    ASSERT_TRUE(w.runUntil([&] { return !w.world.toast.texts.isEmpty() && !p->state().isSubmittingForm; }));
    EXPECT_EQ(w.world.toast.texts.value(0), "验证码错误");

    // The right code: the account is the current one with the new password (sent without spaces).
    f->verifyCode.setText(code.left(3) + " " + code.mid(3));
    w.world.dialogs.autoPress.push_back("yes");
    p->page->dispatch(ForgetPasswordActionCreator::submitFormData());
    ASSERT_TRUE(w.runUntil([&] { return !w.world.dialogs.shown.isEmpty() && w.world.dialogs.shown.last().title == "密码重置成功"; }));
    EXPECT_EQ(w.world.dialogs.shown.last().body, "请牢记新密码");
    // After the reset the session is still this account.
    EXPECT_EQ(userEmail(w), "forgot@example.com");
    p.reset();

    FormPage login = FormPage::open(w);
    typeIdentifier(w, login, "forgot@example.com");
    // Logging in with the spaceless password proves what was stored.
    login.fields().password.setText("After22x");
    w.world.dialogs.autoPress.push_back("yes");
    submitAndWait(w, login, int(w.world.dialogs.shown.size()));
    EXPECT_EQ(w.world.dialogs.shown.last().title, "登录成功");

    // The verification code counts as a secret too.
    for (const QString &secret : {code, QString("After22x"), QString("Before-11")}) {
        EXPECT_FALSE(logs.joined().contains(secret)) << secret.toStdString();
        EXPECT_FALSE(w.world.toast.texts.join('\n').contains(secret)) << secret.toStdString();
    }
}

TEST(ChangePassword, RulesUnbindAndChange) {
    NodeWorld w;
    ASSERT_TRUE(w.refresh());
    registerAccount(w, "change@example.com", "First-123");
    LogCapture logs;
    Started<UserAccountChangePasswordPage> p(w);
    // The store reads its account line from the page, giving the current account's email.
    ChangePasswordStore store(p.page.get());
    EXPECT_EQ(store.accountLine(), "当前账号: change@example.com");
    EXPECT_TRUE(p.state().isUnbindOthersChecked);
    ChangePasswordFields *f = p.state().fields;

    // Equal passwords and a weak old password never reach the service.
    f->oldPassword.setText("First-123");
    f->newPassword.setText("First-123");
    p.page->dispatch(ChangePasswordActionCreator::submitFormData());
    EXPECT_EQ(w.world.toast.texts.value(0), "新旧密码不能相同");
    // A weak old password fails its field rule, so no submission starts.
    f->oldPassword.setText("abcdef");
    f->newPassword.setText("Second-456");
    p.page->dispatch(ChangePasswordActionCreator::submitFormData());
    EXPECT_FALSE(p.state().isSubmittingForm);
    EXPECT_EQ(f->oldPassword.errorText(), "密码强度不够");

    // A wrong old password: the service's message, nothing changes.
    f->oldPassword.setText("Wrong-123");
    w.world.toast.texts.clear();
    p.page->dispatch(ChangePasswordActionCreator::submitFormData());
    ASSERT_TRUE(w.runUntil([&] { return !w.world.toast.texts.isEmpty() && !p.state().isSubmittingForm; }));
    EXPECT_EQ(w.world.toast.texts.value(0), "旧密码错误");

    // Without unbinding, then with it.
    p.page->dispatch(ChangePasswordActionCreator::toggleUnbindOthersCheck());
    EXPECT_FALSE(p.state().isUnbindOthersChecked);
    f->oldPassword.setText("First-123");
    w.world.dialogs.autoPress.push_back("yes");
    p.page->dispatch(ChangePasswordActionCreator::submitFormData());
    ASSERT_TRUE(w.runUntil([&] { return !w.world.dialogs.shown.isEmpty() && w.world.dialogs.shown.last().title == "已提交"; }));
    EXPECT_EQ(w.world.dialogs.shown.last().body, "密码修改成功");
    // The request parameters carry the option as false, and the session stays on this account.
    EXPECT_TRUE(logs.has("参数: {unbind_other_device: false}"));
    EXPECT_EQ(userEmail(w), "change@example.com");

    p.page->dispatch(ChangePasswordActionCreator::toggleUnbindOthersCheck());
    // The previous change succeeded, so Second-456 is now the old password.
    f->oldPassword.setText("Second-456");
    f->newPassword.setText("Third-789");
    // The last dialog already carries the same title, so this wait counts dialogs instead.
    const int dialogs = int(w.world.dialogs.shown.size());
    w.world.dialogs.autoPress.push_back("yes");
    p.page->dispatch(ChangePasswordActionCreator::submitFormData());
    ASSERT_TRUE(w.runUntil([&] { return int(w.world.dialogs.shown.size()) > dialogs; }));
    EXPECT_TRUE(logs.has("参数: {unbind_other_device: true}"));
    EXPECT_EQ(userEmail(w), "change@example.com");

    // All passwords of this test are absent from the log.
    for (const char *secret : {"First-123", "Second-456", "Third-789", "Wrong-123"})
        EXPECT_FALSE(logs.joined().contains(secret)) << secret;
}
