#pragma once

#include "../reg_form/FormField.h"

#include <QObject>

/// The two passwords, owned by the page. Both follow the same rules while the user types.
class ChangePasswordFields : public QObject {
    Q_OBJECT
public:
    explicit ChangePasswordFields(QObject *parent = nullptr)
        : QObject(parent) {}
    FormField oldPassword{&AccountRules::password, true, this};
    FormField newPassword{&AccountRules::password, true, this};
};
