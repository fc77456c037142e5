// Contract of every endpoint, run through both transports against a real service on loopback.

#include "DevServerWire.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Each test runs twice, with GetParam() false for plain requests and true for sealed ones. Every
// test gets a fresh service, so each starts from the same seeded data.
class Contract : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        server = std::make_unique<DevServer>(testOptions());
        ASSERT_TRUE(server->start());
        http = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        http->set_read_timeout(30);
    }

    // The new wire speaks this run's transport for any device id and starts without a token.
    Wire wire(const QString &device) { return Wire(*http, device, GetParam()); }

    // A fresh device that has made its first contact.
    Wire device(const QString &id) {
        Wire w = wire(id);
        // The refresh stores the device account's token on the wire, so later calls act as that
        // account.
        const WireAnswer a = w.refresh();
        EXPECT_EQ(a.code(), 0) << a.text.toStdString();
        return w;
    }

    // Registers an e-mail account from `w`'s device and keeps its token.
    WireAnswer registerAccount(Wire &w, const QString &email, const QString &password,
                               const QString &invite = {}) {
        // The token is dropped first so the registration is not made as the signed-in device
        // account. A refused registration leaves the wire without any token.
        w.token.clear();
        WireAnswer a = w.post(QStringLiteral("/user/account/regist"),
                              {{"email", email}, {"password", password}, {"invite_code", invite}});
        if (a.code() == 0)
            w.token = a.user().value(QStringLiteral("token")).toString();
        return a;
    }

    std::unique_ptr<DevServer> server;
    std::unique_ptr<httplib::Client> http;
};

// Searches the node list of every group. An unknown id gives an empty object, whose fields then
// read as 0, false or empty.
QJsonObject firstNode(const QJsonObject &data, int nodeId) {
    for (const QJsonValue &g : data.value(QStringLiteral("node_group_list")).toArray())
        for (const QJsonValue &n : g.toObject().value(QStringLiteral("node_list")).toArray())
            if (n.toObject().value(QStringLiteral("node_id")).toInt() == nodeId)
                return n.toObject();
    return {};
}

TEST_P(Contract, GlobalDataCarriesEverySection) {
    // Only first contact is made here; this test checks HTTP 200 as well as code 0.
    Wire w = wire(QStringLiteral("dev-global"));
    const WireAnswer a = w.refresh();
    ASSERT_EQ(a.status, 200);
    ASSERT_EQ(a.code(), 0) << a.text.toStdString();
    const QJsonObject data = a.data();
    // Each missing section is reported by name as its own failure, and the test goes on.
    for (const char *section : {"user_data", "ui_visible_data", "page_link_data", "app_image_text_data",
                                "enum_data", "node_group_list", "product_group_list", "faq_group_list",
                                "unread_message_data", "app_version_data", "app_title"})
        EXPECT_TRUE(data.contains(QLatin1String(section))) << section;

    const QJsonObject user = a.user();
    for (const char *field :
         {"token", "user_id", "email", "password_raw", "count_unread_message", "vip_time_seconds",
          "vip_time_text", "flow_cycle_used", "flow_cycle_total", "flow_cycle_left_text",
          "flow_cycle_info_text", "product_buy_text", "is_checked_in", "subscribe_link", "invite_code",
          "last_valid_email", "hint_text_device"})
        EXPECT_TRUE(user.contains(QLatin1String(field))) << field;
    // A fresh device account already has trial time and a generated password. Its invite code is
    // exactly seven capital letters.
    EXPECT_GT(user.value("vip_time_seconds").toDouble(), 0);
    EXPECT_FALSE(user.value("password_raw").toString().isEmpty());
    EXPECT_TRUE(QRegularExpression("^[A-Z]{7}$").match(user.value("invite_code").toString()).hasMatch());

    const QJsonObject visible = data.value("ui_visible_data").toObject();
    // Every visibility switch is on for a device account; a registered account turns off the bind
    // entry, as the registration test checks.
    for (const char *flag : {"node_know_more",        "global_check_in",         "node_need_more",
                             "node_top_announcement", "global_entry_product",    "node_settings_rss",
                             "mine_entry_message",    "mine_invite_friend",      "mine_flow_records",
                             "mine_entry_online_cs",  "mine_vip_time_bill",      "mine_entry_faq",
                             "mine_entry_feedback",   "mine_entry_account_bind", "mine_device_management",
                             "mine_change_password",  "mine_account_change",     "mine_entry_about",
                             "mine_update_version",   "mine_other_download"})
        EXPECT_TRUE(visible.value(QLatin1String(flag)).toBool()) << flag;

    const QJsonObject links = data.value("page_link_data").toObject();
    for (const char *link : {"api_alt", "cs", "downloads", "about", "short"})
        EXPECT_FALSE(links.value(QLatin1String(link)).toString().isEmpty()) << link;
    EXPECT_EQ(links.value("docs").toObject().size(), 5);
    const QJsonObject menu = links.value("me_menu").toObject();
    // Jump types are gathered from both menu lists and from the two single entries. Together they
    // must form exactly these three, so any other kind anywhere fails the comparison.
    QSet<QString> jumpTypes;
    for (const char *list : {"prefix_list", "suffix_list"})
        for (const QJsonValue &e : menu.value(QLatin1String(list)).toArray())
            jumpTypes.insert(e.toObject().value("jump_type").toString());
    jumpTypes.insert(menu.value("agent_data").toObject().value("jump_type").toString());
    jumpTypes.insert(menu.value("vip_apple_id").toObject().value("jump_type").toString());
    EXPECT_EQ(jumpTypes, (QSet<QString>{"IN_APP_WEB_URL", "OUT_APP_WEB_URL", "COPY_TEXT"}));
    // Addresses the seed hands out point at this service, never at an outside host.
    EXPECT_TRUE(links.value("about").toString().startsWith(server->baseUrl()));

    const QJsonObject texts = data.value("app_image_text_data").toObject();
    for (const char *text :
         {"server_time", "account_is_abnormal_text", "more_node_tip_text", "privilege_compare_image",
          "payment_prefer_text", "payment_explain_text", "invite_hint_text", "invite_link_text",
          "invite_subtitle_text", "invite_link_raw_text", "invite_rule_text", "feedback_rule_text",
          "change_password_tip_text", "register_login_tip_text", "forget_password_tip_text"})
        EXPECT_FALSE(texts.value(QLatin1String(text)).toString().isEmpty()) << text;
    EXPECT_TRUE(
        data.value("enum_data").toObject().value("feedback_type").toObject().contains("PAYMENT_PROBLEM"));
    EXPECT_TRUE(data.value("app_version_data").toObject().value("need_update").toBool());

    // Across the three node groups, all four connect statuses and both a zero and a 1.5 flow rate
    // must appear. The account-state test reads nodes of these kinds by id.
    const QJsonArray groups = data.value("node_group_list").toArray();
    ASSERT_EQ(groups.size(), 3);
    QSet<QString> statuses;
    QSet<double> rates;
    for (const QJsonValue &g : groups) {
        EXPECT_TRUE(g.toObject().contains("group_id"));
        for (const QJsonValue &nv : g.toObject().value("node_list").toArray()) {
            const QJsonObject n = nv.toObject();
            for (const char *field : {"node_id", "name", "server_ip", "server_port", "password", "ssl_sni",
                                      "connect_status", "image_url", "tag_list", "bandwidth",
                                      "flow_calc_rate", "load_speed", "load_state", "is_collected"})
                EXPECT_TRUE(n.contains(QLatin1String(field))) << field;
            // A key with a leading underscore fails the node it appears on.
            for (auto it = n.begin(); it != n.end(); ++it)
                EXPECT_FALSE(it.key().startsWith('_')) << "bookkeeping leaked: " << it.key().toStdString();
            // Tests and demos stay on this machine: every node address is loopback.
            EXPECT_TRUE(n.value("server_ip").toString().startsWith("127."))
                << n.value("name").toString().toStdString();
            statuses.insert(n.value("connect_status").toString());
            rates.insert(n.value("flow_calc_rate").toDouble());
        }
    }
    EXPECT_EQ(statuses, (QSet<QString>{"NORMAL", "BAN_NO_TIME", "BAN_LOW_LEVEL", "BAN_FLOW_EXHAUST"}));
    EXPECT_TRUE(rates.contains(0) && rates.contains(1.5));
    // Node 101 is built from testOptions' node fields, so the answer must echo the host, port,
    // password and SNI given there.
    const QJsonObject demo = firstNode(data, 101);
    EXPECT_EQ(demo.value("server_ip").toString(), "127.0.0.1");
    EXPECT_EQ(demo.value("server_port").toInt(), 8443);
    EXPECT_EQ(demo.value("password").toString(), "node-secret");
    EXPECT_EQ(demo.value("ssl_sni").toString(), "demo.test");

    const QJsonArray products = data.value("product_group_list").toArray();
    ASSERT_EQ(products.size(), 3);
    // At least one payment method across all products must force mobile. Every method must also
    // state a discount rate.
    bool forceMobile = false;
    for (const QJsonValue &g : products) {
        EXPECT_FALSE(g.toObject().value("privilege_list").toArray().isEmpty());
        for (const QJsonValue &p : g.toObject().value("product_list").toArray())
            for (const QJsonValue &m : p.toObject().value("payment_method_list").toArray()) {
                forceMobile = forceMobile || m.toObject().value("force_mobile").toBool();
                EXPECT_TRUE(m.toObject().contains("discount_rate"));
            }
    }
    EXPECT_TRUE(forceMobile);
    EXPECT_EQ(data.value("faq_group_list").toArray().size(), 3);
    const QJsonObject top = data.value("unread_message_data").toObject();
    EXPECT_GT(top.value("message_id").toInt(), 0);
    // The top unread message's concat text must embed its title.
    EXPECT_TRUE(top.value("concat_text").toString().contains(top.value("title").toString()));
}

TEST_P(Contract, DeviceAccountFollowsTheDeviceAndItsToken) {
    Wire w = device(QStringLiteral("dev-a"));
    // The id comes from a later refresh. Both it and the token must stay the same across refreshes
    // of one device.
    const int id = w.refresh().user().value("user_id").toInt();
    EXPECT_GT(id, 0);
    const QString token = w.token;
    EXPECT_EQ(w.refresh().user().value("user_id").toInt(), id);
    EXPECT_EQ(w.token, token) << "the same device keeps its token";

    // A second device gets its own account until it carries the first device's token.
    Wire other = device(QStringLiteral("dev-b"));
    EXPECT_NE(other.refresh().user().value("user_id").toInt(), id);
    other.token = token; // a login token names the account whatever device carries it
    EXPECT_EQ(other.refresh().user().value("user_id").toInt(), id);
}

TEST_P(Contract, RegisterLoginResetAndChangePassword) {
    Wire w = device(QStringLiteral("dev-acc"));
    const QString email = QStringLiteral("alice@example.com");
    // The address is sent with spaces around it, so a later true answer shows the service trims
    // the address before looking it up.
    auto check = [&] {
        return w.post("/user/account/check-is-registed",
                      {{"email", " alice@example.com "}, {"scene", "REGISTER_OR_LOGIN"}});
    };
    // toBool(true) makes a missing field count as registered. The check therefore passes only when
    // the service says false outright.
    EXPECT_FALSE(check().data().value("is_registed").toBool(true));
    EXPECT_TRUE(check().data().contains("parsed_invite_code"));
    EXPECT_NE(w.post("/user/account/check-is-registed", {{"email", "not an address"}}).code(), 0);

    // A five-letter password is refused before the real registration takes place.
    EXPECT_NE(registerAccount(w, email, "short").code(), 0) << "weak password refused";
    const WireAnswer reg = registerAccount(w, email, "secret123");
    ASSERT_EQ(reg.code(), 0) << reg.text.toStdString();
    EXPECT_EQ(reg.user().value("email").toString(), email);
    // A registered account gets no generated password, unlike a device account, and carries the
    // node list in its answer.
    EXPECT_TRUE(reg.user().value("password_raw").toString().isEmpty());
    EXPECT_TRUE(reg.data().contains("node_group_list"));
    // A real account is not offered to bind the device again; the other switches stay.
    const QJsonObject realVisible = reg.data().value("ui_visible_data").toObject();
    EXPECT_FALSE(realVisible.value("mine_entry_account_bind").toBool(true));
    EXPECT_TRUE(realVisible.value("mine_change_password").toBool());
    // Registering the same address a second time gives 50003.
    EXPECT_EQ(registerAccount(w, email, "secret123").code(), 50003);
    EXPECT_TRUE(check().data().value("is_registed").toBool());

    // Like registerAccount, this clears the token first and takes a new one only from a successful
    // login.
    auto login = [&](const QString &password) {
        w.token.clear();
        WireAnswer a =
            w.post("/user/account/login", {{"email", email}, {"password", password}, {"invite_code", ""}});
        if (a.code() == 0)
            w.token = a.user().value("token").toString();
        return a;
    };
    // A password differing by one character is refused, and the refusal carries a message.
    const WireAnswer wrong = login("secret124");
    EXPECT_NE(wrong.code(), 0);
    EXPECT_FALSE(wrong.message().isEmpty());
    ASSERT_EQ(login("secret123").code(), 0);
    const int userId = w.refresh().user().value("user_id").toInt();

    // Reset by verification code.
    w.token.clear();
    // The reset runs with no token, so it depends only on the address and the mailed code.
    EXPECT_EQ(
        w.post("/user/account/fetch-email-code", {{"email", email}, {"scene", "RESET_PASSWORD"}}).code(), 0);
    // The service exposes the last code it would have mailed, which must be six digits.
    const QString code = server->lastVerificationCode(email);
    ASSERT_TRUE(QRegularExpression("^[0-9]{6}$").match(code).hasMatch()) << code.toStdString();
    // An immediate second request for the same address is throttled.
    EXPECT_NE(w.post("/user/account/fetch-email-code", {{"email", email}}).code(), 0) << "resend too soon";
    // Picks a code certain to differ from the real one: 000000, or 111111 when 000000 happens to
    // be the real code.
    const QString wrongCode = code == "000000" ? "111111" : "000000";
    EXPECT_NE(w.post("/user/account/reset-password",
                     {{"email", email}, {"code", wrongCode}, {"password_new", "better456"}})
                  .code(),
              0);
    const WireAnswer reset = w.post("/user/account/reset-password",
                                    {{"email", email}, {"code", code}, {"password_new", "better456"}});
    ASSERT_EQ(reset.code(), 0) << reset.text.toStdString();
    // The reset answer names the same user. Afterwards only the new password logs in.
    EXPECT_EQ(reset.user().value("user_id").toInt(), userId);
    EXPECT_NE(login("secret123").code(), 0);
    ASSERT_EQ(login("better456").code(), 0);

    // Change the password from a second device, dropping every other session.
    Wire second = device(QStringLiteral("dev-acc-2"));
    // Clearing the token makes the second device log in to the e-mail account instead of using its
    // own device account.
    second.token.clear();
    const WireAnswer onSecond = second.post(
        "/user/account/login", {{"email", email}, {"password", "better456"}, {"invite_code", ""}});
    ASSERT_EQ(onSecond.code(), 0);
    second.token = onSecond.user().value("token").toString();
    // A wrong old password is refused, and so is a new password equal to the old one; both come
    // before the real change.
    EXPECT_NE(
        w.post("/user/account/change-password",
               {{"password_old", "nope1234"}, {"password_new", "third789"}, {"unbind_other_device", true}})
            .code(),
        0);
    EXPECT_NE(
        w.post("/user/account/change-password",
               {{"password_old", "better456"}, {"password_new", "better456"}, {"unbind_other_device", true}})
            .code(),
        0);
    const WireAnswer changed =
        w.post("/user/account/change-password",
               {{"password_old", "better456"}, {"password_new", "third789"}, {"unbind_other_device", true}});
    ASSERT_EQ(changed.code(), 0) << changed.text.toStdString();
    // With unbind_other_device set, the changing device's refresh still names the user, but the
    // second device's refresh lands on another account.
    EXPECT_EQ(w.refresh().user().value("user_id").toInt(), userId) << "the changing device stays signed in";
    EXPECT_NE(second.refresh().user().value("user_id").toInt(), userId) << "the other device was unbound";
}

TEST_P(Contract, GuessingPasswordsAndCodesIsBounded) {
    Wire w = device(QStringLiteral("dev-guess"));
    ASSERT_EQ(registerAccount(w, "dave@example.com", "secret123").code(), 0);
    w.token.clear();
    auto login = [&](const QString &password) {
        return w.post("/user/account/login",
                      {{"email", "dave@example.com"}, {"password", password}, {"invite_code", ""}});
    };
    // Each of ten wrong passwords gives 40018. The eleventh try gives 40017 for a locked account,
    // even with the right password.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(login(QStringLiteral("wrong%1x").arg(i)).code(), 40018);
    EXPECT_EQ(login("secret123").code(), 40017) << "locked even with the right password";

    // This code request names no scene and still succeeds.
    ASSERT_EQ(w.post("/user/account/fetch-email-code", {{"email", "dave@example.com"}}).code(), 0);
    const QString code = server->lastVerificationCode("dave@example.com");
    const QString wrong = code == "000000" ? "111111" : "000000";
    // Five wrong codes are sent first, after which even the right code is refused.
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(w.post("/user/account/reset-password",
                         {{"email", "dave@example.com"}, {"code", wrong}, {"password_new", "better456"}})
                      .code(),
                  0);
    EXPECT_NE(w.post("/user/account/reset-password",
                     {{"email", "dave@example.com"}, {"code", code}, {"password_new", "better456"}})
                  .code(),
              0)
        << "five wrong tries void the code";
}

TEST_P(Contract, BindingMergesTheTemporaryAccount) {
    Wire w = device(QStringLiteral("dev-bind"));
    // The temporary account's remaining time before binding is the base for the merge check.
    const double before = w.refresh().user().value("vip_time_seconds").toDouble();
    // A phone number is accepted in the email field. Binding names the device in device_id, and
    // naming a device other than the caller gives 40014.
    EXPECT_EQ(w.post("/user/account/regist", {{"email", "13812345678"},
                                              {"password", "secret123"},
                                              {"invite_code", ""},
                                              {"device_id", "someone-else"}})
                  .code(),
              40014);
    const WireAnswer bound = w.post("/user/account/regist", {{"email", "13812345678"},
                                                             {"password", "secret123"},
                                                             {"invite_code", ""},
                                                             {"device_id", "dev-bind"}});
    // A new account worth about "before", plus the merged "before", comes to nearly twice that.
    // The 1.9 factor leaves room for remaining time running down between calls.
    ASSERT_EQ(bound.code(), 0) << bound.text.toStdString();
    // A new account starts with the same trial; the merge adds the temporary account's time on top.
    EXPECT_GT(bound.user().value("vip_time_seconds").toDouble(), before * 1.9);
}

TEST_P(Contract, InviteCodeRewardsTheInviter) {
    Wire inviter = device(QStringLiteral("dev-inviter"));
    const QString code = inviter.refresh().user().value("invite_code").toString();
    const double before = inviter.refresh().user().value("vip_time_seconds").toDouble();
    Wire friendly = device(QStringLiteral("dev-friend"));
    // An unknown code gives 40013. The inviter's code in lower case is accepted, so codes match
    // without regard to case.
    EXPECT_EQ(registerAccount(friendly, "bob@example.com", "secret123", "ZZZZZZZ").code(), 40013);
    ASSERT_EQ(registerAccount(friendly, "bob@example.com", "secret123", code.toLower()).code(), 0);
    // The inviter gains more than one day (86400 s), and the bill summary counts one invitee.
    EXPECT_GT(inviter.refresh().user().value("vip_time_seconds").toDouble(), before + 86400);
    const QJsonObject summary =
        inviter.get("/user/bill/list", {{"offset", 0}, {"limit", 20}}).data().value("summary").toObject();
    EXPECT_EQ(summary.value("text_count_invite").toString(), "1人");
}

TEST_P(Contract, RenewHandsOutAFreshDeviceAccount) {
    Wire w = device(QStringLiteral("dev-renew"));
    const QJsonObject old = w.refresh().user();
    // With the token cleared, renew must issue a new device account, with a new id, a new token
    // and a generated password.
    w.token.clear();
    const WireAnswer renewed = w.get("/user/account/renew", {{"connected", 0}, {"force_load", 1}});
    ASSERT_EQ(renewed.code(), 0);
    EXPECT_NE(renewed.user().value("user_id").toInt(), old.value("user_id").toInt());
    EXPECT_NE(renewed.user().value("token").toString(), old.value("token").toString());
    EXPECT_FALSE(renewed.user().value("password_raw").toString().isEmpty());
}

TEST_P(Contract, CheckInOncePerDayWithAWinOrNothing) {
    Wire w = device(QStringLiteral("dev-checkin"));
    const double before = w.refresh().user().value("vip_time_seconds").toDouble();
    const WireAnswer first = w.post("/user/activity/check-in");
    ASSERT_EQ(first.code(), 0) << first.text.toStdString();
    // The first check-in wins time: the message has no losing wording, the flag is set and
    // remaining time rises above before.
    EXPECT_FALSE(first.message().contains("没获得"));
    EXPECT_TRUE(first.user().value("is_checked_in").toBool());
    EXPECT_GT(first.user().value("vip_time_seconds").toDouble(), before);
    // A second check-in on the same day is refused with a message.
    const WireAnswer second = w.post("/user/activity/check-in");
    EXPECT_NE(second.code(), 0);
    EXPECT_FALSE(second.message().isEmpty());

    Wire loser = device(QStringLiteral("dev-loser"));
    // The checkin_lose flag, addressed by device id, makes the check-in succeed but with the
    // losing message.
    server->setAccountFlag(QStringLiteral("dev-loser"), QStringLiteral("checkin_lose"), true);
    const WireAnswer lost = loser.post("/user/activity/check-in");
    ASSERT_EQ(lost.code(), 0);
    EXPECT_TRUE(lost.message().contains("没获得"));
    // w's bill list holds its 45 seeded rows plus one for its check-in, giving 46. The other
    // device's check-in belongs to another account and adds nothing here.
    EXPECT_EQ(w.get("/user/bill/list").data().value("total").toInt(), 46);
}

TEST_P(Contract, CollectTogglesAndOnConnectValidates) {
    Wire w = device(QStringLiteral("dev-collect"));
    // Collecting toggles: the first post marks node 201 and the second unmarks it. toBool(true)
    // makes a missing flag fail the unmark check.
    const WireAnswer on = w.post("/user/node/collect", {{"node_id", 201}});
    ASSERT_EQ(on.code(), 0);
    EXPECT_TRUE(on.data().value("current_item_is_collected").toBool());
    EXPECT_TRUE(firstNode(on.data(), 201).value("is_collected").toBool());
    EXPECT_TRUE(on.data().contains("user_data")) << "collect carries fresh global data";
    const WireAnswer off = w.post("/user/node/collect", {{"node_id", 201}});
    EXPECT_FALSE(off.data().value("current_item_is_collected").toBool(true));
    // Collecting an unknown node id is refused.
    EXPECT_NE(w.post("/user/node/collect", {{"node_id", 999}}).code(), 0);

    // on-connect needs a known numeric node_id; missing, non-numeric and unknown ids are each
    // refused.
    EXPECT_EQ(w.post("/user/node/on-connect", {{"node_id", 101}}).code(), 0);
    EXPECT_NE(w.post("/user/node/on-connect").code(), 0);
    EXPECT_NE(w.post("/user/node/on-connect", {{"node_id", "abc"}}).code(), 0);
    EXPECT_NE(w.post("/user/node/on-connect", {{"node_id", 999}}).code(), 0);
}

TEST_P(Contract, MessagesPageAndReadCountsStayConsistent) {
    Wire w = device(QStringLiteral("dev-msg"));
    const int unread = w.refresh().user().value("count_unread_message").toInt();
    ASSERT_GT(unread, 0);
    int loaded = 0;
    QList<int> sizes;
    // Offsets 0, 20 and 40 cover 45 messages in pages of 20, 20 and 5. Every page reports the same
    // total and unread count.
    for (int offset = 0; offset < 45; offset += 20) {
        const WireAnswer page =
            w.get("/user/message/list", {{"offset", offset}, {"limit", 20}, {"show_unread", 0}});
        ASSERT_EQ(page.code(), 0);
        EXPECT_EQ(page.data().value("total").toInt(), 45);
        EXPECT_EQ(page.data().value("count_unread_message").toInt(), unread);
        const QJsonArray rows = page.data().value("rows").toArray();
        sizes << int(rows.size());
        loaded += int(rows.size());
        for (const QJsonValue &r : rows)
            for (const char *f : {"message_id", "title", "content", "is_read", "time_insert_text"})
                EXPECT_TRUE(r.toObject().contains(QLatin1String(f))) << f;
    }
    EXPECT_EQ(sizes, (QList<int>{20, 20, 5}));
    // Listing only unread messages gives a total equal to the unread count.
    const WireAnswer unreadOnly =
        w.get("/user/message/list", {{"offset", 0}, {"limit", 20}, {"show_unread", 1}});
    EXPECT_EQ(unreadOnly.data().value("total").toInt(), unread);

    // Marking the first unread message read drops the count by one, and the top unread message
    // moves to another id.
    const int id = unreadOnly.data().value("rows").toArray().first().toObject().value("message_id").toInt();
    const WireAnswer one = w.post("/user/message/set-one-read", {{"message_id", id}});
    ASSERT_EQ(one.code(), 0);
    EXPECT_EQ(one.data().value("count_unread_message").toInt(), unread - 1);
    EXPECT_NE(one.data().value("unread_message_data").toObject().value("message_id").toInt(), id);
    EXPECT_EQ(w.refresh().user().value("count_unread_message").toInt(), unread - 1);
    // An unknown message id is refused.
    EXPECT_NE(w.post("/user/message/set-one-read", {{"message_id", 424242}}).code(), 0);

    // After set-all-read the unread list is empty and the global data has no top message. A
    // negative offset is refused.
    const WireAnswer all = w.post("/user/message/set-all-read");
    ASSERT_EQ(all.code(), 0);
    EXPECT_EQ(all.data().value("count_unread_message").toInt(), 0);
    EXPECT_EQ(w.get("/user/message/list", {{"offset", 0}, {"show_unread", 1}}).data().value("total").toInt(),
              0);
    EXPECT_TRUE(w.refresh().data().value("unread_message_data").toObject().isEmpty());
    EXPECT_NE(w.get("/user/message/list", {{"offset", -1}}).code(), 0);
}

TEST_P(Contract, BillsAndFlowRecords) {
    Wire w = device(QStringLiteral("dev-bill"));
    const WireAnswer first = w.get("/user/bill/list", {{"offset", 0}, {"limit", 20}});
    ASSERT_EQ(first.code(), 0);
    // There are 45 seeded bills. The first page's summary marks its data as new, while the page at
    // offset 40 holds the last 5 and is not new.
    EXPECT_EQ(first.data().value("total").toInt(), 45);
    const QJsonObject summary = first.data().value("summary").toObject();
    EXPECT_TRUE(summary.value("data_is_new").toBool());
    for (const char *f : {"text_count_check_in", "text_count_invite", "text_total_time_check_in",
                          "text_total_time_invite", "text_total_flow_check_in"})
        EXPECT_TRUE(summary.contains(QLatin1String(f))) << f;
    const QJsonObject row = first.data().value("rows").toArray().first().toObject();
    for (const char *f : {"title", "vip_time_change_text", "vip_time_change", "time_insert_text",
                          "description", "order_id_text"})
        EXPECT_TRUE(row.contains(QLatin1String(f))) << f;
    const WireAnswer last = w.get("/user/bill/list", {{"offset", 40}, {"limit", 20}});
    EXPECT_EQ(last.data().value("rows").toArray().size(), 5);
    EXPECT_FALSE(last.data().value("summary").toObject().value("data_is_new").toBool(true));

    // The flow record needs at least three days, each with a numeric total and a top list of
    // per-node records.
    const WireAnswer flow = w.get("/user/flow/get-overall-record");
    ASSERT_EQ(flow.code(), 0);
    EXPECT_FALSE(flow.data().value("hint_text").toString().isEmpty());
    const QJsonArray days = flow.data().value("daily_data").toArray();
    ASSERT_GE(days.size(), 3);
    const QJsonObject day = days.first().toObject();
    EXPECT_FALSE(day.value("date_text").toString().isEmpty());
    EXPECT_TRUE(day.value("total_GB").isDouble());
    const QJsonObject record = day.value("top_list").toArray().first().toObject();
    for (const char *f : {"date_time", "flow_GB", "node_name"})
        EXPECT_TRUE(record.contains(QLatin1String(f))) << f;
}

TEST_P(Contract, OrdersByBalanceBrowserAndQr) {
    Wire w = device(QStringLiteral("dev-order"));
    const double before = w.refresh().user().value("vip_time_seconds").toDouble();
    // Balance: 50 yuan buys the 15-yuan plan, then the 59.9 one is refused.
    const WireAnswer balance =
        w.post("/user/order/create", {{"product_id", 11}, {"payment_method_id", 1103}});
    ASSERT_EQ(balance.code(), 0) << balance.text.toStdString();
    EXPECT_TRUE(balance.envelope->value("exception_data").toObject().value("is_balance_bought").toBool());
    EXPECT_GT(w.refresh().user().value("vip_time_seconds").toDouble(), before + 29 * 86400);
    // After that purchase the balance cannot pay for product 31, and exception_data reports no
    // balance purchase.
    const WireAnswer poor = w.post("/user/order/create", {{"product_id", 31}, {"payment_method_id", 3103}});
    EXPECT_NE(poor.code(), 0);
    EXPECT_FALSE(poor.envelope->value("exception_data").toObject().value("is_balance_bought").toBool(true));

    // Browser: the payment page's button marks the order paid.
    const WireAnswer browser =
        w.post("/user/order/create", {{"product_id", 21}, {"payment_method_id", 2101}});
    ASSERT_EQ(browser.code(), 0);
    const QString number = browser.data().value("order").toObject().value("order_number").toString();
    ASSERT_FALSE(number.isEmpty());
    EXPECT_EQ(browser.data().value("jump_type").toString(), "OUT_APP_WEB_URL");
    EXPECT_FALSE(browser.data().value("force_mobile").toBool(true));
    EXPECT_EQ(browser.data().value("pay_in_minutes").toInt(), 15);
    const QString target = browser.data().value("jump_target").toString();
    ASSERT_TRUE(target.startsWith(server->baseUrl() + "/pay/"));
    auto detail = [&] { return w.get("/user/order/detail", {{"order_number", number}}); };
    EXPECT_EQ(detail().data().value("time_pay_succeed").toInt(), 0);
    // The page path is the jump target with the base URL cut off, so the test's own client can
    // reach it.
    const auto page = http->Get(target.mid(server->baseUrl().size()).toStdString());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("/confirm"), std::string::npos);
    // Posting to the confirm path marks the order paid: the pay time is set, a message is present
    // and the account reaches vip level 2.
    ASSERT_TRUE(http->Post((target.mid(server->baseUrl().size()) + "/confirm").toStdString()));
    const WireAnswer paid = detail();
    EXPECT_GT(paid.data().value("time_pay_succeed").toDouble(), 0);
    EXPECT_FALSE(paid.message().isEmpty());
    EXPECT_EQ(w.refresh().user().value("vip_level").toInt(), 2);

    // Method 2102 needs a phone and names the wxpay QR embed, while 2104 opens inside the app.
    const WireAnswer qr = w.post("/user/order/create", {{"product_id", 21}, {"payment_method_id", 2102}});
    ASSERT_EQ(qr.code(), 0);
    EXPECT_TRUE(qr.data().value("force_mobile").toBool());
    EXPECT_EQ(qr.data().value("qr_embed_name").toString(), "wxpay");
    EXPECT_EQ(w.post("/user/order/create", {{"product_id", 21}, {"payment_method_id", 2104}})
                  .data()
                  .value("jump_type")
                  .toString(),
              "IN_APP_WEB_URL");

    // Several orders are refused: one with a method belonging to another product, one with no
    // method, another account's order and an unknown order number.
    EXPECT_NE(w.post("/user/order/create", {{"product_id", 11}, {"payment_method_id", 2101}}).code(), 0)
        << "a method of another product";
    EXPECT_NE(w.post("/user/order/create", {{"product_id", 11}}).code(), 0);
    Wire stranger = device(QStringLiteral("dev-stranger"));
    EXPECT_NE(stranger.get("/user/order/detail", {{"order_number", number}}).code(), 0);
    EXPECT_NE(w.get("/user/order/detail", {{"order_number", "P0"}}).code(), 0);
}

TEST_P(Contract, RedeemCodes) {
    Wire w = device(QStringLiteral("dev-redeem"));
    const double before = w.refresh().user().value("vip_time_seconds").toDouble();
    // The code is entered with spaces and still redeems, adding more than six days. The same code
    // without spaces is then refused for this account, so spacing is ignored.
    const WireAnswer ok = w.post("/user/redeem/use", {{"redeem_code", "PMR VIP7 DAYS01"}});
    ASSERT_EQ(ok.code(), 0) << ok.text.toStdString();
    EXPECT_GT(ok.user().value("vip_time_seconds").toDouble(), before + 6 * 86400);
    EXPECT_NE(w.post("/user/redeem/use", {{"redeem_code", "PMRVIP7DAYS01"}}).code(), 0) << "once per account";
    // Unknown, short and missing codes are refused.
    EXPECT_NE(w.post("/user/redeem/use", {{"redeem_code", "NOSUCHCODE1"}}).code(), 0);
    EXPECT_NE(w.post("/user/redeem/use", {{"redeem_code", "SHORT"}}).code(), 0);
    EXPECT_NE(w.post("/user/redeem/use").code(), 0);
    // This code works for one account only, so the second device is refused.
    EXPECT_EQ(w.post("/user/redeem/use", {{"redeem_code", "PMRONCE30DAYS"}}).code(), 0);
    Wire other = device(QStringLiteral("dev-redeem-2"));
    EXPECT_NE(other.post("/user/redeem/use", {{"redeem_code", "PMRONCE30DAYS"}}).code(), 0) << "single use";
}

TEST_P(Contract, FeedbackValidatesAndAnswersWithCounts) {
    Wire w = device(QStringLiteral("dev-feedback"));
    const int unread = w.refresh().user().value("count_unread_message").toInt();
    struct Case {
        QJsonObject params;
        bool accepted;
    };
    // The cases, in order, are a placeholder type, content of 301 characters, a contact that is
    // not a full address, and a valid submission of exactly 300 characters.
    const QList<Case> cases{
        {{{"feedback_type", "_init"}, {"content", "x"}, {"contact", ""}, {"image_urls", ""}}, false},
        {{{"feedback_type", "PAYMENT_PROBLEM"},
          {"content", QString(301, 'x')},
          {"contact", ""},
          {"image_urls", ""}},
         false},
        {{{"feedback_type", "PAYMENT_PROBLEM"}, {"content", "x"}, {"contact", "a@b"}, {"image_urls", ""}},
         false},
        {{{"feedback_type", "PAYMENT_PROBLEM"},
          {"content", QString(300, 'x')},
          {"contact", "me.too@mail.example.com"},
          {"image_urls", ""}},
         true},
    };
    for (const Case &c : cases) {
        const WireAnswer a = w.post("/user/feedback/submit", c.params);
        EXPECT_EQ(a.code() == 0, c.accepted) << a.text.toStdString();
        // An accepted feedback adds one unread message to the count taken before and sets a top
        // message.
        if (c.accepted) {
            EXPECT_EQ(a.data().value("count_unread_message").toInt(), unread + 1);
            EXPECT_FALSE(a.data().value("unread_message_data").toObject().isEmpty());
        }
    }
    // The accepted contact becomes the account's last valid email.
    EXPECT_EQ(w.refresh().user().value("last_valid_email").toString(), "me.too@mail.example.com");
}

TEST_P(Contract, AccountStatesSwitchedByAdmin) {
    Wire w = device(QStringLiteral("dev-flags"));
    // The abnormal flag makes refresh answer 30012, and clearing the flag restores code 0.
    server->setAccountFlag(QStringLiteral("dev-flags"), QStringLiteral("abnormal"), true);
    EXPECT_EQ(w.refresh().code(), 30012);
    server->setAccountFlag(QStringLiteral("dev-flags"), QStringLiteral("abnormal"), false);
    EXPECT_EQ(w.refresh().code(), 0);

    // The expired flag sets remaining time to 0 and bans node 201 for lack of time, while node 101
    // stays normal.
    server->setAccountFlag(QStringLiteral("dev-flags"), QStringLiteral("expired"), true);
    WireAnswer a = w.refresh();
    EXPECT_EQ(a.user().value("vip_time_seconds").toDouble(), 0);
    EXPECT_EQ(firstNode(a.data(), 201).value("connect_status").toString(), "BAN_NO_TIME");
    EXPECT_EQ(firstNode(a.data(), 101).value("connect_status").toString(), "NORMAL");
    server->setAccountFlag(QStringLiteral("dev-flags"), QStringLiteral("expired"), false);

    // This flag is addressed by the account's email from the last refresh rather than by device
    // id. With it set, usage exceeds the cycle total.
    server->setAccountFlag(a.user().value("email").toString(), QStringLiteral("flow_exhausted"), true);
    a = w.refresh();
    EXPECT_GT(a.user().value("flow_cycle_used").toDouble(), a.user().value("flow_cycle_total").toDouble());
    EXPECT_EQ(firstNode(a.data(), 201).value("connect_status").toString(), "BAN_FLOW_EXHAUST"); // rate 1.5
    EXPECT_EQ(firstNode(a.data(), 203).value("connect_status").toString(), "NORMAL");           // rate 0
    EXPECT_EQ(firstNode(a.data(), 301).value("connect_status").toString(), "BAN_LOW_LEVEL");
}

// Test names end in plain or encrypted after the transport.
INSTANTIATE_TEST_SUITE_P(Transports, Contract, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "encrypted" : "plain"; });

} // namespace
