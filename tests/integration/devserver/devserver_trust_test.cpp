// What makes the reference service trustworthy: a request that changes something is served once
// (sealed or plain), a caller is its account only by its login token, subscription links carry a
// secret of their own, new device accounts are rationed per address, admin calls that change
// state are POST only, and form bodies have a known limit.

#include "DevServerWire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

class Trust : public ::testing::Test {
protected:
    // A fatal ASSERT in SetUp stops the test before its body runs, so every test below can assume
    // `server` and `http` were set by `startServed`.
    void SetUp() override { ASSERT_TRUE(startServed(server, http)); }

    // Sends `params` as a form POST to `/__admin/<what>` with no headers. A null result, or a body
    // that is not a JSON object, yields an empty object, whose `value("code").toInt()` reads 0.
    QJsonObject adminPost(const std::string &what, const httplib::Params &params = {}) {
        auto r = http->Post("/__admin/" + what, httplib::Headers{}, params);
        return r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object() : QJsonObject();
    }

    std::unique_ptr<DevServer> server;
    std::unique_ptr<httplib::Client> http;
};

// Counts the account's bills whose title equals the purchase title. Only the first page of at most
// 50 rows is read, so the count is exact only while the account has no more than 50 bills.
int purchases(Wire &w) {
    int n = 0;
    for (const QJsonValue &row :
         w.get("/user/bill/list", {{"offset", 0}, {"limit", 50}}).data().value("rows").toArray())
        n += row.toObject().value("title").toString() == QStringLiteral("购买套餐") ? 1 : 0;
    return n;
}

// One sealed purchase form is built once, and the same bytes are sent three times; a fresh seal of
// the same purchase is then a separate request.
TEST_F(Trust, ASealedPurchaseSentThreeTimesMakesOneOrder) {
    Wire w(*http, QStringLiteral("dev-replay"), true);
    // The first refresh must succeed before the balance is read from a second one.
    ASSERT_EQ(w.refresh().code(), 0);
    const double balance = w.refresh().user().value("balance").toDouble();
    const int bought = purchases(w); // the seed's own purchase bills
    // Reusing this one form in the loop below is what makes the second and third sends replays.
    const httplib::Params purchase = w.sealedForm(
        "POST", "/user/order/create", QJsonObject{{"product_id", 11}, {"payment_method_id", 1103}});

    QList<int> codes;
    for (int i = 0; i < 3; ++i)
        codes << w.sealedRaw(purchase, w.deviceId).code();
    // Only the first send is served; both repeats get 10007, the code every replay in this file
    // gets.
    EXPECT_EQ(codes, (QList<int>{0, 10007, 10007}));
    // The price is taken once: with a starting balance B the result is B - 15, not B - 45.
    EXPECT_DOUBLE_EQ(w.refresh().user().value("balance").toDouble(), balance - 15);
    EXPECT_EQ(purchases(w), bought + 1);

    // The same purchase sealed again is a new request, not a replay.
    EXPECT_EQ(w.post("/user/order/create", {{"product_id", 11}, {"payment_method_id", 1103}}).code(), 0);
    EXPECT_EQ(purchases(w), bought + 2);

    // A read changes nothing and may come twice (the client's IV is taken from its millisecond clock).
    const httplib::Params read = w.sealedForm("GET", "/user/app", std::nullopt);
    // A sealed GET sent twice is served both times, unlike the purchase above.
    EXPECT_EQ(w.sealedRaw(read, w.deviceId).code(), 0);
    EXPECT_EQ(w.sealedRaw(read, w.deviceId).code(), 0);
}

// A plain purchase carries its client token like a sealed one and is served once: the same bytes
// again buy nothing, and one without a client token is refused before anything is bought.
TEST_F(Trust, APlainPurchaseNeedsItsClientTokenAndIsServedOnce) {
    // The third argument `false` selects the plain transport; the sealed tests pass `true`.
    Wire w(*http, QStringLiteral("dev-plain-replay"), false);
    ASSERT_EQ(w.refresh().code(), 0);
    const double balance = w.refresh().user().value("balance").toDouble();
    const int bought = purchases(w);
    const httplib::Params purchase{{"product_id", "11"}, {"payment_method_id", "1103"}};
    // A failed request and a body without a numeric code both map to -1, so neither can match an
    // expected 0 or refusal code.
    auto code = [](const httplib::Result &r) {
        return r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object().value("code").toInt(-1)
                 : -1;
    };

    httplib::Headers unsigned_ = w.plainHeaders();
    // `httplib::Headers` is a multimap, so this erase removes every token header; without it, the
    // `emplace` below would add a second token beside the real one.
    unsigned_.erase("X-Client-App-Token");
    EXPECT_EQ(code(http->Post("/user/order/create", unsigned_, purchase)), 10000);
    httplib::Headers forged = w.plainHeaders();
    forged.erase("X-Client-App-Token");
    forged.emplace("X-Client-App-Token", "bm90IGEgdG9rZW4=");
    // A missing token and a forged one are refused with different codes: 10000 and 10001.
    EXPECT_EQ(code(http->Post("/user/order/create", forged, purchase)), 10001);
    EXPECT_EQ(purchases(w), bought) << "refused before anything was bought";

    // One header set, and so one client token, is reused for all three sends; that makes the
    // second and third sends replays.
    const httplib::Headers once = w.plainHeaders();
    QList<int> codes;
    for (int i = 0; i < 3; ++i)
        codes << code(http->Post("/user/order/create", once, purchase));
    EXPECT_EQ(codes, (QList<int>{0, 10007, 10007}));
    EXPECT_DOUBLE_EQ(w.refresh().user().value("balance").toDouble(), balance - 15);
    EXPECT_EQ(purchases(w), bought + 1);
    // With a fresh client token it is a new request; reads may repeat.
    EXPECT_EQ(code(http->Post("/user/order/create", w.plainHeaders(), purchase)), 0);
    EXPECT_EQ(purchases(w), bought + 2);
    const httplib::Headers read = w.plainHeaders();
    EXPECT_EQ(code(http->Get("/user/app", read)), 0);
    EXPECT_EQ(code(http->Get("/user/app", read)), 0);
}

// The device id comes from the machine id, which every local user can read: a caller that names
// a signed-in device without its login token (none, or a made-up one) starts anew, with a
// temporary account of its own. It never sees the account's e-mail, token or balance, nor spends it.
TEST_F(Trust, ACallerIsItsAccountOnlyByItsLoginToken) {
    // The whole scenario runs once per transport, with separate devices and e-mails so the two
    // passes share no account.
    for (const bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted ? "sealed" : "plain");
        const QString device = encrypted ? QStringLiteral("dev-owner-sealed") : QStringLiteral("dev-owner-plain");
        const QString email = encrypted ? QStringLiteral("owner-s@example.com") : QStringLiteral("owner-p@example.com");
        Wire owner(*http, device, encrypted);
        // The first refresh gives the device a temporary account; it is kept to show later that a
        // stranger gets neither it nor the bound account.
        const QJsonObject temporary = owner.refresh().user();
        const WireAnswer bound = owner.post("/user/account/regist", {{"email", email},
                                                                      {"password", "secret123"},
                                                                      {"invite_code", ""},
                                                                      {"device_id", device}});
        ASSERT_EQ(bound.code(), 0) << bound.text.toStdString();
        // From here on, the owner's requests carry the login token returned by the registration.
        owner.token = bound.user().value("token").toString();
        const QJsonObject signedIn = owner.refresh().user();
        ASSERT_EQ(signedIn.value("email").toString(), email);
        const int bought = purchases(owner); // the seed's own purchase bills

        for (const QString &token : {QString(), QStringLiteral("made-up-token-0123456789")}) {
            Wire stranger(*http, device, encrypted);
            stranger.token = token;
            const QJsonObject seen = stranger.refresh().user();
            // Without this assertion, an empty object would pass the `EXPECT_NE` checks below
            // trivially, since its missing `user_id` reads 0.
            ASSERT_FALSE(seen.isEmpty());
            EXPECT_NE(seen.value("user_id").toInt(), signedIn.value("user_id").toInt());
            EXPECT_NE(seen.value("user_id").toInt(), temporary.value("user_id").toInt());
            EXPECT_NE(seen.value("email").toString(), email);
            EXPECT_NE(seen.value("token").toString(), owner.token);
            EXPECT_NE(seen.value("subscribe_link").toString(), signedIn.value("subscribe_link").toString());
            EXPECT_TRUE(seen.value("is_temporary").toBool());
            // Sets the tested token again before the purchase, so the order is sent with it rather
            // than with whatever the refresh left in `stranger.token`.
            stranger.token = token;
            // The stranger's purchase succeeds, but on its own temporary account; the owner's
            // balance and bill count are checked after the loop.
            EXPECT_EQ(stranger.post("/user/order/create", {{"product_id", 11}, {"payment_method_id", 1103}}).code(), 0);
        }
        const QJsonObject after = owner.refresh().user();
        EXPECT_EQ(after.value("user_id").toInt(), signedIn.value("user_id").toInt()) << "the owner stays signed in";
        EXPECT_DOUBLE_EQ(after.value("balance").toDouble(), signedIn.value("balance").toDouble());
        EXPECT_EQ(purchases(owner), bought) << "nothing was bought with the owner's balance";
    }
}

// Binding merges the caller's own temporary account, found by its token: another caller that
// started a temporary account in the device's name meanwhile takes nothing of it.
TEST_F(Trust, BindingMergesTheCallersTemporaryAccountNotTheDevicesLatest) {
    Wire owner(*http, QStringLiteral("dev-bind-owner"), false);
    // The temporary account's e-mail serves as its label in the merge bill checked below.
    const QString label = owner.refresh().user().value("email").toString();
    // The stranger names the owner's device, so it starts a second temporary account in that
    // device's name after the owner's.
    Wire stranger(*http, owner.deviceId, false);
    const QString strangers = stranger.refresh().user().value("email").toString();
    // The two labels must differ, or the `contains` check below could not tell which account was
    // merged.
    ASSERT_NE(label, strangers);
    const WireAnswer bound = owner.post("/user/account/regist", {{"email", "binder@example.com"},
                                                                  {"password", "secret123"},
                                                                  {"invite_code", ""},
                                                                  {"device_id", owner.deviceId}});
    ASSERT_EQ(bound.code(), 0) << bound.text.toStdString();
    owner.token = bound.user().value("token").toString();
    QStringList merged;
    for (const QJsonValue &row : owner.get("/user/bill/list", {{"offset", 0}, {"limit", 50}}).data().value("rows").toArray())
        if (row.toObject().value("title").toString() == QStringLiteral("临时账号权益合并"))
            merged << row.toObject().value("description").toString();
    // Binding produces exactly one merge bill, and its description names the owner's temporary
    // account, not the stranger's.
    ASSERT_EQ(merged.size(), 1);
    EXPECT_TRUE(merged[0].contains(label)) << merged[0].toStdString();
    EXPECT_EQ(stranger.refresh().user().value("email").toString(), strangers) << "the stranger's account lives on";
}

TEST_F(Trust, ReplaysOfEveryChangingKindAreRefused) {
    Wire w(*http, QStringLiteral("dev-replay-kinds"), true);
    ASSERT_EQ(w.refresh().code(), 0);
    struct Case {
        const char *method, *path;
        QJsonObject params;
    };
    // Renewal is a GET, yet it changes state, so it is refused as a replay like the POSTs.
    const Case cases[] = {
        {"POST", "/user/redeem/use", {{"redeem_code", "PMRFLOW10GB"}}},
        {"POST", "/user/node/collect", {{"node_id", 201}}},
        {"POST", "/user/activity/check-in", {}},
        {"GET", "/user/account/renew", {}},
        {"POST", "/user/account/regist", {{"email", "replay@example.com"}, {"password", "secret123"}}},
    };
    for (const Case &c : cases) {
        const httplib::Params form =
            w.sealedForm(c.method, c.path, c.params.isEmpty() ? std::nullopt : std::optional(c.params));
        const WireAnswer first = w.sealedRaw(form, w.deviceId);
        const WireAnswer again = w.sealedRaw(form, w.deviceId);
        // The first answer may carry any other code (the redeem code or the e-mail may be refused
        // for its own reasons); only the replay code is ruled out.
        EXPECT_NE(first.code(), 10007) << c.path;
        EXPECT_EQ(again.code(), 10007) << c.path;
        EXPECT_FALSE(again.message().isEmpty()) << c.path;
    }
}

TEST_F(Trust, TheSubscriptionLinkCarriesASecretOfItsAccount) {
    Wire a(*http, QStringLiteral("dev-sub-a"), false), b(*http, QStringLiteral("dev-sub-b"), false);
    const QJsonObject userA = a.refresh().user(), userB = b.refresh().user();
    // `section` with start index 1 returns everything after the first `/sub/`, i.e. the link's
    // key.
    auto keyOf = [](const QJsonObject &user) {
        return user.value("subscribe_link").toString().section(QStringLiteral("/sub/"), 1);
    };
    const QString key = keyOf(userA);
    EXPECT_GE(key.size(), 32);
    // The key must contain neither the lowercased invite code nor the decimal user id, so it
    // cannot be built from either.
    EXPECT_FALSE(key.contains(userA.value("invite_code").toString().toLower()));
    EXPECT_FALSE(key.contains(QString::number(userA.value("user_id").toInt())));
    EXPECT_NE(key, keyOf(userB));
    EXPECT_EQ(keyOf(a.refresh().user()), key) << "the link stays the same";

    const auto links = http->Get(("/sub/" + key).toStdString());
    ASSERT_TRUE(links);
    EXPECT_EQ(links->status, 200);
    // The subscription body is base64; once decoded, it must list the Trojan node.
    EXPECT_TRUE(QByteArray::fromBase64(QByteArray::fromStdString(links->body))
                    .contains("trojan://node-secret@127.0.0.1:8443"));

    // What anyone holding the invite code could work out opens nothing.
    const QString guessed =
        userA.value("invite_code").toString().toLower() + QString::number(userA.value("user_id").toInt());
    const auto refused = http->Get(("/sub/" + guessed).toStdString());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 404);
}

TEST_F(Trust, NewDeviceAccountsAreRationedPerAddress) {
    DevServerOptions options = testOptions();
    // Allows three new device accounts per minute; this server replaces the one `SetUp` started.
    options.newDevicesPerMinute = 3;
    ASSERT_TRUE(startServed(server, http, options));
    Wire first(*http, QStringLiteral("dev-rate-0"), false);
    const WireAnswer made = first.refresh();
    ASSERT_EQ(made.code(), 0);
    // Devices 1 and 2 use the sealed transport while device 0 used plain, so the ration counts
    // both transports together.
    for (int i = 1; i < 3; ++i)
        ASSERT_EQ(Wire(*http, QStringLiteral("dev-rate-%1").arg(i), true).refresh().code(), 0) << i;

    for (const bool encrypted : {false, true}) {
        Wire extra(*http, QStringLiteral("dev-rate-extra"), encrypted);
        const WireAnswer refused = extra.refresh();
        EXPECT_EQ(refused.code(), 10429);
        EXPECT_FALSE(refused.message().isEmpty());
        // A refused caller gets a message but no user object.
        EXPECT_TRUE(refused.user().isEmpty());
    }
    EXPECT_EQ(first.get("/user/account/renew").code(), 10429) << "renewing makes an account too";

    // Known devices and signed-in callers are served as before.
    EXPECT_EQ(first.refresh().user().value("user_id").toInt(), made.user().value("user_id").toInt());
    Wire carried(*http, QStringLiteral("dev-rate-carried"), false);
    // A new device id carrying `first`'s token is served as a signed-in caller.
    carried.token = first.token;
    EXPECT_EQ(carried.refresh().code(), 0);

    EXPECT_EQ(adminPost("reset").value("code").toInt(), 0);
    // After the admin reset, the device refused above gets an account.
    EXPECT_EQ(Wire(*http, QStringLiteral("dev-rate-extra"), false).refresh().code(), 0) << "reset refills";
}

TEST_F(Trust, AdminCallsThatChangeStateArePostOnly) {
    Wire w(*http, QStringLiteral("dev-admin-get"), false);
    const int id = w.refresh().user().value("user_id").toInt();
    // Each of these state-changing admin calls, sent as a GET, must get 405; the refresh below
    // shows none of them took effect.
    for (const char *call :
         {"/__admin/reset", "/__admin/clear-faults", "/__admin/fault?path=/user/app&status=500",
          "/__admin/account-flag?target=dev-admin-get&flag=abnormal&on=1"}) {
        const auto r = http->Get(call);
        ASSERT_TRUE(r) << call;
        EXPECT_EQ(r->status, 405) << call;
    }
    const WireAnswer after = w.refresh();
    EXPECT_EQ(after.code(), 0) << "no fault, no flag";
    EXPECT_EQ(after.user().value("user_id").toInt(), id) << "not reset";
    // A reading admin call is still answered over GET.
    const auto code = http->Get("/__admin/verification-code?account=nobody@example.com");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->status, 200) << "reading stays a GET";
    EXPECT_EQ(adminPost("reset").value("code").toInt(), 0);
}

TEST_F(Trust, FormBodiesAreLimitedTo8192Bytes) {
    // Each call makes a fresh client token, so no request here is refused as a replay.
    auto device = [] { return httplib::Headers{{"X-Client-Device-Id", "dev-form"}, {"X-Client-App-Token", freshClientToken()}}; };
    // Builds a body of exactly `size` bytes: the 38-byte prefix plus `size - 38` letters, so 8192
    // gives 8154 letters. `size` must be at least 38.
    auto feedback = [&](size_t size) {
        const std::string prefix = "feedback_type=PAYMENT_PROBLEM&content=";
        return http->Post("/user/feedback/submit", device(), prefix + std::string(size - prefix.size(), 'a'),
                          "application/x-www-form-urlencoded");
    };
    const auto within = feedback(8192);
    ASSERT_TRUE(within);
    EXPECT_EQ(within->status, 200);
    // 8192 bytes pass the form limit; the endpoint then answers 40081.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(within->body)).object().value("code").toInt(),
              40081)
        << "read, and refused by the endpoint for its length";
    const auto beyond = feedback(8193);
    ASSERT_TRUE(beyond);
    // One byte more is refused with HTTP 413 before the endpoint sees it.
    EXPECT_EQ(beyond->status, 413);

    // The encrypted transport is a form too: a sealed text of more than 8 KiB never reaches it.
    Wire w(*http, QStringLiteral("dev-form"), true);
    const WireAnswer big = w.post("/user/feedback/submit",
                                  {{"feedback_type", "PAYMENT_PROBLEM"}, {"content", QString(9000, 'b')}});
    EXPECT_EQ(big.status, 413);
    // JSON bodies go up to 8 MiB.
    const std::string json =
        R"({"feedback_type":"PAYMENT_PROBLEM","content":")" + std::string(20000, 'c') + "\"}";
    const auto jsonAnswer = http->Post("/user/feedback/submit", device(), json, "application/json");
    ASSERT_TRUE(jsonAnswer);
    EXPECT_EQ(jsonAnswer->status, 200);
}

} // namespace
