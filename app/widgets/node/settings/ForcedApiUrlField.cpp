/*
 * Holds the forced address text that the dialog edits, capped at 100 characters, together with the
 * checks used while typing and on submit.
 */
#include "ForcedApiUrlField.h"

#include "common/Validator.h"

ForcedApiUrlField::ForcedApiUrlField(QString text, QObject *parent)
    : QObject(parent)
    , m_text(std::move(text)) {}

void ForcedApiUrlField::setText(const QString &text) {
    // Text over the cap is cut. The signal fires only on a real change, and that also refreshes
    // errorText.
    const QString limited = text.left(maxLength());
    if (limited == m_text)
        return;
    m_text = limited;
    emit textChanged();
}

QString ForcedApiUrlField::errorText() const {
    return showsError(m_text) ? QStringLiteral("接口地址不合规范") : QString();
}

QString ForcedApiUrlField::normalize(const QString &text) {
    QString out = text;
    // Only the space character is removed everywhere; other whitespace is trimmed from the ends
    // only.
    out.remove(QLatin1Char(' '));
    return out.trimmed();
}

bool ForcedApiUrlField::showsError(const QString &text) {
    const QString t = normalize(text);
    return t.size() > 11 && !Validator::url(t);
}

bool ForcedApiUrlField::refusesSubmit(const QString &text) {
    const QString t = normalize(text);
    return t.size() > 1 && !Validator::url(t);
}
