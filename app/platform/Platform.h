#pragma once

#include <QString>

class Preferences;
class TrayService;
class WindowManager;
class Clipboard;
class UrlOpener;
class Autostart;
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
    /// Starting the program at login; null where the desktop has no such thing.
    Autostart *autostart = nullptr;
    /// Base address of the backend given on the command line (`--api-root URL`); empty: none.
    /// Wins over every stored address, but not over the address the user forced in the settings.
    QString apiRootOverride;
};
