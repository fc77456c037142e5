#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// The text of the forced address dialog. The one mutable piece the settings state holds: the
/// field edits it in place and the submit reads it, so typing does not rebuild the page.
class ForcedApiUrlField : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the settings state")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY textChanged)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
public:
    explicit ForcedApiUrlField(QString text = {}, QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    /// "接口地址不合规范" while the typed text is long enough to judge and is no address.
    QString errorText() const;
    int maxLength() const { return 100; }
    QString hint() const { return QStringLiteral("http开头，末尾不要/"); }

    /// The text without any space, trimmed: what is checked and stored.
    static QString normalize(const QString &text);
    /// The field's check while typing: more than 11 characters and no address.
    static bool showsError(const QString &text);
    /// The submit's check: more than 1 character and no address. An empty text clears the address.
    static bool refusesSubmit(const QString &text);

signals:
    void textChanged();

private:
    QString m_text;
};
