/*
 * Builds the device management page with no state logic: the reducer is empty, and the only effect
 * is going back. The note shown is a fixed text that points to the password change page.
 */
#include "DeviceManagementPage.h"

#include "DeviceManagementAction.h"
#include "widgets/user/shared/UserNav.h"

// Route params are ignored, and nothing is requested when the page opens.
UserDeviceManagementPage::UserDeviceManagementPage(const Env &env, const RouteParams &)
    : Page<DeviceManagementState>(env, DeviceManagementState{}, Reducer<DeviceManagementState>(),
                                  Effect<DeviceManagementState>().on(DeviceManagementAction::back,
                                                                     &UserNav::back<DeviceManagementState>)) {}

namespace DeviceManagementLook {
QString note() {
    return QStringLiteral("设备列表暂不在客户端显示。如需让其他设备退出登录，请在“密码修改”中修改密码，"
                          "并勾选“解绑其他设备”。");
}
} // namespace DeviceManagementLook

void DeviceManagementStore::back() {
    dispatch(DeviceManagementActionCreator::back());
}
