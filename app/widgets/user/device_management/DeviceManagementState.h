#pragma once

/// The device management page keeps nothing: the service offers no device list yet.
struct DeviceManagementState {
    bool operator==(const DeviceManagementState &) const = default;
};
