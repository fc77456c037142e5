#pragma once

#include "DeviceManagementState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "routers/Router.h"

#include <QtQml/qqmlregistration.h>

class DeviceManagementStore;

/// "/user/device-management": a page with its app bar and a line saying where the account's
/// devices are managed; it asks the service nothing.
class UserDeviceManagementPage : public Page<DeviceManagementState> {
public:
    using Store = DeviceManagementStore;
    static constexpr const char *view = "qrc:/Pomarel/User/DeviceManagementView.qml";
    UserDeviceManagementPage(const Env &env, const RouteParams &params);
};

namespace DeviceManagementLook {
/// Where the account's other devices are signed out: the password change's "解绑其他设备".
QString note();
} // namespace DeviceManagementLook

/// What DeviceManagementView.qml binds to.
class DeviceManagementStore : public StoreOf<UserDeviceManagementPage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(QString note READ note CONSTANT)
public:
    using StoreOf::StoreOf;
    QString note() const { return DeviceManagementLook::note(); }
    Q_INVOKABLE void back();
};
