#include "RedeemCodeField.h"

#include "api/StoreCalls.h"

void RedeemCodeField::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

QString RedeemCodeField::message(const QString &text) {
    const qsizetype length = StoreCalls::withoutSpaces(text).size();
    if (length == 0)
        return QStringLiteral("请输入兑换码");
    if (length >= minLength && length <= maxCodeLength)
        return {};
    return QStringLiteral("兑换码为10~16个字符");
}
