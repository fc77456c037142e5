#pragma once

#include <QString>

/// Stateless input checks shared by the forms and the latency probe. Whole-string matches with
/// ECMAScript meaning: `\w` and `\d` are ASCII only and `$` never matches before a final line break.
class Validator {
public:
    static bool email(const QString &s);
    static bool mobile(const QString &s);
    static bool emailOrMobile(const QString &s);
    static bool digitalVerifyCode(const QString &s);
    /// At least two of: digits, lower-case letters, upper-case letters, the special characters.
    static bool passwordScore(const QString &s);
    static bool url(const QString &s);
    static bool ip(const QString &s);
};
