#pragma once

#include "../switch/SwitchPage.h"

/// "账号绑定" ("/user/account/bind"): the switch page's form in bind mode. Logging in or
/// registering here carries this device's id, so the service merges the device's temporary
/// account into the real one.
class UserAccountBindPage : public UserAccountSwitchPage {
public:
    static constexpr const char *view = "qrc:/Pomarel/Account/BindView.qml";
    UserAccountBindPage(const Env &env, const RouteParams &params);
};
