#pragma once

#include "../reg_form/FormField.h"

#include <QObject>

/// The reset form's three texts, owned by the page.
class ForgetPasswordFields : public QObject {
    Q_OBJECT
public:
    explicit ForgetPasswordFields(QObject *parent = nullptr)
        : QObject(parent) {}
    FormField email{&AccountRules::resetIdentifier, false, this};
    FormField verifyCode{&AccountRules::verifyCode, true, this};
    FormField newPassword{&AccountRules::password, true, this};
};
