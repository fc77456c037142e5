#pragma once

#include "FormField.h"

#include <QObject>

/// The form's three texts (identifier, password, invitation code), owned by the host page.
class RegFormFields : public QObject {
    Q_OBJECT
public:
    explicit RegFormFields(QObject *parent = nullptr)
        : QObject(parent) {}
    FormField email{&AccountRules::loginIdentifier, false, this};
    FormField password{&AccountRules::password, true, this};
    FormField inviteCode{&AccountRules::inviteCode, true, this};
};
