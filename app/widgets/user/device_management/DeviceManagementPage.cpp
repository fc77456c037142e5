#include "DeviceManagementPage.h"

#include "DeviceManagementAction.h"
#include "widgets/user/shared/UserNav.h"

UserDeviceManagementPage::UserDeviceManagementPage(const Env &env, const RouteParams &)
    : Page<DeviceManagementState>(env, DeviceManagementState{}, Reducer<DeviceManagementState>(),
                                  Effect<DeviceManagementState>().on(DeviceManagementAction::back,
                                                                     &UserNav::back<DeviceManagementState>)) {}

void DeviceManagementStore::back() {
    dispatch(DeviceManagementActionCreator::back());
}
