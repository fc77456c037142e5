#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// The text of one form field and its message. The one mutable piece a form's state holds (like a
/// text controller): the view edits it in place, so typing does not rebuild the page, and the
/// effects read and validate it. Its text is never logged.
class FormField : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by its form's state")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
public:
    /// The message for a text, or empty when it passes.
    using Rule = QString (*)(const QString &);
    /// `checkWhileTyping`: the message follows every change; otherwise it shows only after
    /// validate() and goes as soon as the text changes.
    FormField(Rule rule, bool checkWhileTyping, QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QString errorText() const { return m_error; }
    /// Shows the rule's message; true when the text passes.
    bool validate();
    /// Whether the text passes, without showing anything.
    bool passes() const { return m_rule(m_text).isEmpty(); }

signals:
    void textChanged();
    void errorTextChanged();

private:
    void setError(const QString &error);
    Rule m_rule;
    bool m_checkWhileTyping;
    QString m_text;
    QString m_error;
};

/// The messages of the account forms' fields, the same words on every page.
namespace AccountRules {
/// The login form's identifier: spaces removed and trimmed; "请输入邮箱或手机号",
/// "邮箱或手机号不支持".
QString loginIdentifier(const QString &text);
/// The reset form's identifier: as above, with "邮箱或手机号格式不支持".
QString resetIdentifier(const QString &text);
/// "请输入密码", "密码为6-24位", "密码强度不够".
QString password(const QString &text);
/// Empty, or seven Latin letters: "邀请码为7位字母".
QString inviteCode(const QString &text);
/// Spaces removed and trimmed; "请输入验证码", "验证码为6位数字".
QString verifyCode(const QString &text);
} // namespace AccountRules
