#pragma once

#include "DeviceManagementState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "routers/Router.h"

#include <QtQml/qqmlregistration.h>

class DeviceManagementStore;

/// "/user/device-management": a page with its app bar and nothing else yet; it asks the service
/// nothing.
class UserDeviceManagementPage : public Page<DeviceManagementState> {
public:
    using Store = DeviceManagementStore;
    static constexpr const char *view = "qrc:/Pomarel/User/DeviceManagementView.qml";
    UserDeviceManagementPage(const Env &env, const RouteParams &params);
};

/// What DeviceManagementView.qml binds to.
class DeviceManagementStore : public StoreOf<UserDeviceManagementPage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
public:
    using StoreOf::StoreOf;
    Q_INVOKABLE void back();
};
