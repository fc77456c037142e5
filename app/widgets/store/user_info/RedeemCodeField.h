#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// The redemption-code field: the text as typed and its message, checked while the user types.
/// Held by the host page (like a text controller), so the code survives the dialog closing and
/// opening again. The message waits until the user has typed or pressed "确认兑换": a field
/// nobody touched yet is not wrong. The code is never logged.
class RedeemCodeField : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the page that shows the account card")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)
public:
    static constexpr int minLength = 10;
    static constexpr int maxCodeLength = 16;

    using QObject::QObject;
    QString text() const { return m_text; }
    void setText(const QString &text);
    QString errorText() const { return m_checked ? message(m_text) : QString(); }
    /// From now on the message shows (the user typed, or pressed the button).
    void check();
    QString hint() const { return QStringLiteral("请输入兑换码"); }
    int maxLength() const { return maxCodeLength; }

    /// The message while typing: spaces removed and trimmed, empty gives "请输入兑换码", 10 to 16
    /// characters pass, any other length gives "兑换码为10~16个字符".
    static QString message(const QString &text);

signals:
    void textChanged();
    void errorChanged();

private:
    QString m_text;
    bool m_checked = false;
};
