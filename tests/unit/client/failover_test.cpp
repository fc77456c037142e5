/*
 * Checks how the client's API layer picks its root address and fails over. The tests cover the
 * priority of the forced, overridden, stored and built-in addresses. Per-address failure counters
 * swap the stored primary and alternative on the fourth failure. The tests also check the response
 * code, the default request headers and which configuration locations are accepted. The helpers
 * read the stored primary and alternative from the global data, so the tests see what was saved
 * and not only what getApiRootUrl resolves.
 */
#include "build_config.h"
#include "common/Encrypt.h"
#include "unit/client/ClientWorld.h"

#include <gtest/gtest.h>

namespace {
const QString P = "https://p.example";
const QString A = "https://a.example";
// The built-in root from the build configuration is the expected answer whenever nothing forced,
// overridden or stored applies.
const QString Default = QString::fromUtf8(BuildConfig::defaultApiRoot);

// Reads the primary as stored in the local data, which failover rewrites, rather than the address
// getApiRootUrl resolves.
QString primary(ClientWorld &c) {
    return c.global.localData().value("apiRootUrl").toString();
}
QString alt(ClientWorld &c) {
    return c.global.pageLinkData().value("api_alt").toString();
}
// Reports one failure per pass, so a count of zero or less reports none.
void fail(ClientWorld &c, const QString &address, int times) {
    for (int i = 0; i < times; ++i)
        c.api._assumeBadApiRootUrl(address);
}
} // namespace

// Each step adds a higher source and checks that it wins. The stored P beats the default. The
// platform override beats P and also becomes the default root. The forced setting beats the
// override.
TEST(ApiRootUrl, PriorityForcedThenOverrideThenStoredThenDefault) {
    ClientWorld c;
    EXPECT_EQ(c.api.getApiRootUrl(), Default);
    c.useRoot(P);
    EXPECT_EQ(c.api.getApiRootUrl(), P);
    c.world.env.platform.apiRootOverride = "http://127.0.0.1:9";
    EXPECT_EQ(c.api.getApiRootUrl(), "http://127.0.0.1:9");
    EXPECT_EQ(c.api.getDefaultRootUrl(), "http://127.0.0.1:9");
    c.world.settings->setSystem("forcedApiUrl", "https://forced.example");
    EXPECT_EQ(c.api.getApiRootUrl(), "https://forced.example");
}

// Three failures leave the counter at 3 without a swap. A success resets it to 0, so three more
// failures still stay below the swap.
TEST(ApiFailover, ThreeFailuresThenSuccessResetsWithoutSwap) {
    ClientWorld c;
    c.useRoot(P);
    c.global.session().setPageLink("api_alt", A);
    fail(c, P, 3);
    EXPECT_EQ(c.api._apiHostRetryMap.value(P), 3);
    c.api._assumeGoodApiRootUrl(P);
    EXPECT_EQ(c.api._apiHostRetryMap.value(P), 0);
    fail(c, P, 3);
    EXPECT_EQ(primary(c), P);
    EXPECT_EQ(alt(c), A);
}

// The fourth failure swaps primary and alternative and zeroes both counters, so A then needs four
// failures of its own before swapping back.
TEST(ApiFailover, FourFailuresSwapAndSwapBack) {
    ClientWorld c;
    c.useRoot(P);
    c.global.session().setPageLink("api_alt", A);
    fail(c, P, 4);
    EXPECT_EQ(primary(c), A);
    EXPECT_EQ(alt(c), P);
    EXPECT_EQ(c.api._apiHostRetryMap.value(P), 0);
    EXPECT_EQ(c.api._apiHostRetryMap.value(A), 0);
    EXPECT_EQ(c.api.getApiRootUrl(), A);
    fail(c, A, 4);
    EXPECT_EQ(primary(c), P);
    EXPECT_EQ(alt(c), A);
}

// With no alternative published, failures of the default root leave it in place.
TEST(ApiFailover, DefaultWithoutAlternativeStaysDefault) {
    ClientWorld c;
    fail(c, Default, 4);
    EXPECT_EQ(c.api.getApiRootUrl(), Default);
    EXPECT_EQ(primary(c), Default);
}

// An alternative equal to the failing address is not swapped in. The primary falls back to the
// default, while the alternative is left as it was.
TEST(ApiFailover, AlternativeEqualToFailingAddressFallsBackToDefault) {
    ClientWorld c;
    c.useRoot(P);
    c.global.session().setPageLink("api_alt", P);
    fail(c, P, 4);
    EXPECT_EQ(primary(c), Default);
    EXPECT_EQ(alt(c), P);
}

// Eight failures, two swaps' worth, still leave the forced address in use.
TEST(ApiFailover, ForcedAddressWinsWhateverTheCounters) {
    ClientWorld c;
    c.world.settings->setSystem("forcedApiUrl", "https://forced.example");
    c.useRoot(P);
    c.global.session().setPageLink("api_alt", A);
    fail(c, "https://forced.example", 8);
    EXPECT_EQ(c.api.getApiRootUrl(), "https://forced.example");
}

// Each row holds a response, whether a zero code is required, and the expected answer. The bad
// response never passes. A missing or null code counts as 0. A nonzero code fails only when a zero
// code is required.
TEST(ApiResponse, IsResponseOk) {
    const struct {
        QVariantMap result;
        bool needCodeOk;
        bool ok;
    } rows[] = {
        {Api::apiBadResponse(), true, false},
        {Api::apiBadResponse(), false, false},
        {{{"code", 0}}, true, true},
        {{}, true, true}, // a missing code counts as 0
        {{{"code", 3}, {"message", "x"}}, true, false},
        {{{"code", 3}}, false, true},
        {{{"code", QVariant()}}, true, true},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Api::isResponseOk(row.result, row.needCodeOk), row.ok);
    // apiBadResponse returns the same object on every call, one shared instance.
    EXPECT_EQ(&Api::apiBadResponse(), &Api::apiBadResponse());
}

// The app token is not compared to a fixed value but checked with Encrypt::checkAppToken, as the
// test expects a fresh one in each header set.
TEST(ApiHeaders, DefaultHeadersCarryIdentityAndAFreshAppToken) {
    ClientWorld c;
    c.api.deviceId = "d";
    c.api.userAgent = "ua";
    c.api.token = "t";
    const auto h = c.api.getHttpRequestHeader();
    EXPECT_EQ(h.value("X-Client-Device-Id"), "d");
    EXPECT_EQ(h.value("X-Client-Token"), "t");
    EXPECT_EQ(h.value("User-Agent"), "ua");
    EXPECT_EQ(h.value("X-Client-Language"), BuildConfig::clientLanguage);
    EXPECT_EQ(h.value("X-Client-Agent-Flag"), BuildConfig::agentFlag);
    EXPECT_TRUE(Encrypt::checkAppToken(h.value("X-Client-App-Token")).has_value());
}

TEST(CloudLocations, OnlyHttpsOrLoopbackHttp) {
    const struct {
        const char *location;
        bool trusted;
    } rows[] = {
        {"https://cfg.example:8443/s3c/api-1011fsl.json", true},
        {"http://127.0.0.1:4000/s3c/api-1011fsl.json", true},
        {"http://localhost:4000/x", true},
        {"http://[::1]:4000/x", true},
        {"http://cfg.example/s3c/api-1011fsl.json", false},
        {"ftp://cfg.example/x", false},
        {"", false},
        {"/s3c/api-1011fsl.json", false},
    };
    // Streams the location into the failure message so that a failing row names itself.
    for (const auto &row : rows)
        EXPECT_EQ(CloudApi::isTrustedLocation(row.location), row.trusted) << row.location;
}
