/*
 * One field's text and message, with the account forms' rules as plain functions. setText and
 * validate both set the message through setError. setError emits errorTextChanged only when the
 * message actually changes.
 */
#include "FormField.h"

#include "api/AccountCalls.h"
#include "common/Validator.h"

#include <QRegularExpression>

FormField::FormField(Rule rule, bool checkWhileTyping, QObject *parent)
    : QObject(parent)
    , m_rule(rule)
    , m_checkWhileTyping(checkWhileTyping) {}

void FormField::setText(const QString &text) {
    // Setting the same text emits nothing and leaves the message as it is.
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
    // For fields checked while typing, the rule's message replaces the old one. For the others,
    // any edit clears a message left by validate().
    setError(m_checkWhileTyping ? m_rule(m_text) : QString());
}

bool FormField::validate() {
    setError(m_rule(m_text));
    return m_error.isEmpty();
}

void FormField::setError(const QString &error) {
    if (error == m_error)
        return;
    m_error = error;
    emit errorTextChanged();
}

namespace AccountRules {

namespace {
// The login and reset identifier rules differ only in the "unsupported" message passed in here.
QString identifier(const QString &text, const QString &unsupported) {
    const QString id = AccountCalls::withoutSpaces(text).trimmed();
    if (id.isEmpty())
        return QStringLiteral("请输入邮箱或手机号");
    if (!Validator::emailOrMobile(id))
        return unsupported;
    return {};
}
} // namespace

QString loginIdentifier(const QString &text) {
    return identifier(text, QStringLiteral("邮箱或手机号不支持"));
}

QString resetIdentifier(const QString &text) {
    return identifier(text, QStringLiteral("邮箱或手机号格式不支持"));
}

// The length message shows before the strength check runs, so a 5-character password never reaches
// passwordScore.
QString password(const QString &text) {
    if (text.isEmpty())
        return QStringLiteral("请输入密码");
    if (text.size() < 6)
        return QStringLiteral("密码为6-24位");
    if (!Validator::passwordScore(text))
        return QStringLiteral("密码强度不够");
    return {};
}

QString inviteCode(const QString &text) {
    // Compiled once. Empty text passes, so the invitation code stays optional.
    static const QRegularExpression letters(QStringLiteral("^[a-zA-Z]{7}$"));
    if (!text.isEmpty() && !letters.match(text).hasMatch())
        return QStringLiteral("邀请码为7位字母");
    return {};
}

QString verifyCode(const QString &text) {
    const QString code = AccountCalls::withoutSpaces(text).trimmed();
    if (code.isEmpty())
        return QStringLiteral("请输入验证码");
    if (!Validator::digitalVerifyCode(code))
        return QStringLiteral("验证码为6位数字");
    return {};
}

} // namespace AccountRules
