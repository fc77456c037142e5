#pragma once

#include <QString>

class Preferences;
class TrayService;
class WindowManager;
class Clipboard;
class UrlOpener;
class DeviceInfo;
class DeviceIdProvider;
class Connectivity;
class ScreenInfo;
class PackageInfo;
class ProxyChannel;

/// Everything App needs from the platform, handed over by the host (or a test) once.
/// The host owns the services; they outlive App.
struct Platform {
    Preferences *preferences = nullptr;
    TrayService *tray = nullptr;
    WindowManager *window = nullptr;
    Clipboard *clipboard = nullptr;
    UrlOpener *urlOpener = nullptr;
    DeviceInfo *deviceInfo = nullptr;
    DeviceIdProvider *deviceId = nullptr;
    Connectivity *connectivity = nullptr;
    ScreenInfo *screen = nullptr;
    PackageInfo *packageInfo = nullptr;
    ProxyChannel *proxyChannel = nullptr;
    /// A base address given on the host's command line ("--api-root"); empty when none.
    QString apiRootOverride;
};
