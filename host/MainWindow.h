#pragma once

#include "platform/Platform.h"

#include <QQuickView>
#include <memory>

class Autostart;
class DesktopWindowManager;
class FilePreferences;
class LinuxAutostart;
class LinuxConnectivity;
class LinuxDeviceId;
class LinuxDeviceInfo;
class QtClipboard;
class QtPackageInfo;
class QtScreenInfo;
class QtTrayService;
class QtUrlOpener;
class RunStateChannel;

/// The main window that App fills, and the platform services the host registers for App, made
/// in the order the host registers its plugins (connectivity, device information, package
/// information, device id, screen, preferences, tray, URL opening, window management), and start
/// at login. The tray shows the run state the channel reports.
class MainWindow {
public:
    MainWindow(const QString &preferencesFile, ProxyChannel *channel);
    ~MainWindow();

    QQuickView &view() { return m_view; }
    /// The services as App receives them; they live as long as the window.
    Platform platform() const { return m_platform; }
    void setApiRootOverride(const QString &url) { m_platform.apiRootOverride = url; }
    DesktopWindowManager &windowManager() { return *m_window; }
    /// Start at login, for App's settings (not yet part of Platform).
    Autostart *autostart() const;

private:
    QQuickView m_view;
    std::unique_ptr<LinuxConnectivity> m_connectivity;
    std::unique_ptr<LinuxDeviceInfo> m_deviceInfo;
    std::unique_ptr<QtPackageInfo> m_packageInfo;
    std::unique_ptr<LinuxDeviceId> m_deviceId;
    std::unique_ptr<QtScreenInfo> m_screen;
    std::unique_ptr<FilePreferences> m_preferences;
    std::unique_ptr<QtTrayService> m_tray;
    std::unique_ptr<QtUrlOpener> m_urlOpener;
    std::unique_ptr<DesktopWindowManager> m_window;
    std::unique_ptr<QtClipboard> m_clipboard;
    std::unique_ptr<LinuxAutostart> m_autostart;
    std::unique_ptr<RunStateChannel> m_channel;
    Platform m_platform;
};
