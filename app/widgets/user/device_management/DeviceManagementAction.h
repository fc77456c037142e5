#pragma once

#include "framework/Action.h"

enum class DeviceManagementAction {
    back, // no payload: the app bar's arrow
};

struct DeviceManagementActionCreator {
    static Action back() { return Action(DeviceManagementAction::back); }
};
