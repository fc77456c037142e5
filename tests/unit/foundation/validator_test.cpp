#include "common/Validator.h"

#include <gtest/gtest.h>

namespace {
struct Case {
    bool (*check)(const QString &);
    const char *name;
    const char *input;
    bool expected;
};
} // namespace

TEST(Validator, Table) {
    const Case cases[] = {
        {Validator::email, "email", "a.b-c+d@ex-ample.co.uk", true},
        {Validator::email, "email", "under_score@do_main.com", true},
        {Validator::email, "email", "a..b@example.com", false},
        {Validator::email, "email", "a@example", false},
        {Validator::email, "email", "@example.com", false},
        {Validator::email, "email", "a b@example.com", false},
        {Validator::email, "email", "é@example.com", false},
        {Validator::email, "email", "a@example.com\n", false},
        {Validator::mobile, "mobile", "13912345678", true},
        {Validator::mobile, "mobile", "19912345678", true},
        {Validator::mobile, "mobile", "12912345678", false},
        {Validator::mobile, "mobile", "1391234567", false},
        {Validator::mobile, "mobile", "+8613912345678", false},
        {Validator::mobile, "mobile", "13912345678\n", false},
        {Validator::emailOrMobile, "emailOrMobile", "13912345678", true},
        {Validator::emailOrMobile, "emailOrMobile", "me@pomarel.net", true},
        {Validator::emailOrMobile, "emailOrMobile", "me", false},
        {Validator::digitalVerifyCode, "code", "012345", true},
        {Validator::digitalVerifyCode, "code", "12345", false},
        {Validator::digitalVerifyCode, "code", "1234567", false},
        {Validator::digitalVerifyCode, "code", "123456\n", false},
        {Validator::digitalVerifyCode, "code", "١٢٣٤٥٦", false}, // Arabic-Indic digits are not [0-9]
        {Validator::passwordScore, "password", "abcdef", false},
        {Validator::passwordScore, "password", "123456", false},
        {Validator::passwordScore, "password", "abc123", true},
        {Validator::passwordScore, "password", "abcDEF", true},
        {Validator::passwordScore, "password", "abc_", true},
        {Validator::passwordScore, "password", "abc~~~", false},
        {Validator::passwordScore, "password", "abc|||", true},
        {Validator::passwordScore, "password", "密码123", false},
        {Validator::url, "url", "https://api.example.com/v1/path?x=1&y=2", true},
        {Validator::url, "url", "http://10.0.0.1:8080", true},
        {Validator::url, "url", "https://example.com:8443/x", true},
        {Validator::url, "url", "ftp://example.com", false},
        {Validator::url, "url", "https://localhost", false},
        {Validator::url, "url", "https://example.c", false},
        {Validator::url, "url", "https://example.abcde", true},
        {Validator::url, "url", "https://example.com/路径", false},
        // The rest of an address may hold any character up to code 255, a line break included;
        // callers trim the input before checking it.
        {Validator::url, "url", "https://example.com\n", true},
        {Validator::ip, "ip", "0.0.0.0", true},
        {Validator::ip, "ip", "255.255.255.255", true},
        {Validator::ip, "ip", "256.1.1.1", false},
        {Validator::ip, "ip", "01.1.1.1", false},
        {Validator::ip, "ip", "1.1.1", false},
        {Validator::ip, "ip", "127.0.0.1\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.input);
        EXPECT_EQ(c.check(QString::fromUtf8(c.input)), c.expected);
    }
}
