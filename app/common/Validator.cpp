/*
 * Each check builds its pattern once, in a function-local static, and reports whether that pattern
 * matches anywhere in the string. The leading `^` and the trailing `$` (turned into `\z` by ecma)
 * make most checks whole-string matches. passwordScore uses plain unanchored patterns instead.
 */
#include "common/Validator.h"

#include <QRegularExpression>

namespace {

// PCRE's `$` also matches before a trailing "\n"; ECMAScript's does not. Every pattern here ends in
// `$`, which becomes `\z` (the very end). Without the Unicode option `\w` and `\d` stay ASCII.
QRegularExpression ecma(QString pattern) {
    // An escaped final dollar is a literal character, not an anchor, so it is left alone. For
    // example, "^a$" becomes "^a\z".
    if (pattern.endsWith('$') && !pattern.endsWith("\\$"))
        pattern = pattern.left(pattern.size() - 1) + "\\z";
    return QRegularExpression(pattern);
}

bool matches(const QRegularExpression &re, const QString &s) {
    return re.match(s).hasMatch();
}

} // namespace

bool Validator::email(const QString &s) {
    static const auto re = ecma(R"(^\w+([\-\+\.]\w+)*@\w+([\-\.]\w+)*\.\w+([\-\.]\w+)*$)");
    return matches(re, s);
}

bool Validator::mobile(const QString &s) {
    // Eleven ASCII digits in all: a 1, then one of 3 to 9, then nine more.
    static const auto re = ecma(R"(^1[3456789][0-9]{9}$)");
    return matches(re, s);
}

bool Validator::emailOrMobile(const QString &s) {
    return email(s) || mobile(s);
}

bool Validator::digitalVerifyCode(const QString &s) {
    static const auto re = ecma(R"(^([0-9]{6})$)");
    return matches(re, s);
}

bool Validator::passwordScore(const QString &s) {
    static const QRegularExpression classes[] = {
        QRegularExpression(R"([0-9]+)"),
        QRegularExpression(R"([a-z]+)"),
        QRegularExpression(R"([A-Z]+)"),
        QRegularExpression(R"([_|\-|+|=|*|!|@|#|$|%|^|&|(|)|.|,|\?|\[|\]|\/|<|>]+)"),
    };
    // For example, "abc123" finds digits and lower case, scores 2 and passes, while "abcdef"
    // scores 1 and fails.
    int score = 0;
    for (const auto &re : classes)
        score += matches(re, s) ? 1 : 0; // an unanchored pattern: found anywhere
    return score >= 2;
}

bool Validator::url(const QString &s) {
    static const auto re = ecma(
        R"(^https?:\/\/((([a-zA-Z0-9\-]+\.)+([a-zA-Z]{2,4}))|((\d{1,3}\.){3}\d{1,3}(:\d{1,5})?))(\/?[a-zA-Z0-9\x00-\xff`~!@#%&_=;\$\^\*\(\)\-\+\{\}\[\]\:\,\.\?\/\|]*)?$)");
    return matches(re, s);
}

bool Validator::ip(const QString &s) {
    static const auto re = ecma(
        R"(^(([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])\.){3}([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])$)");
    return matches(re, s);
}
