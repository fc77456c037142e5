/*
 * Keeps the typed redemption code and decides when its message may show. A change of text, or
 * check(), marks the field checked, and from then on errorText returns the verdict of message.
 */
#include "RedeemCodeField.h"

#include "api/StoreCalls.h"

void RedeemCodeField::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    m_checked = true;
    emit textChanged();
    emit errorChanged();
}

void RedeemCodeField::check() {
    if (m_checked)
        return;
    m_checked = true;
    emit errorChanged();
}

QString RedeemCodeField::message(const QString &text) {
    const qsizetype length = StoreCalls::withoutSpaces(text).size();
    if (length == 0)
        return QStringLiteral("请输入兑换码");
    if (length >= minLength && length <= maxCodeLength)
        return {};
    return QStringLiteral("兑换码为10~16个字符");
}
