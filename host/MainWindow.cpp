/*
 * Creates each platform service once, owns it through a unique_ptr, and hands raw pointers to App
 * through m_platform. Those pointers are valid only while this MainWindow lives.
 */
#include "host/MainWindow.h"

#include "host/DesktopWindowManager.h"
#include "host/FilePreferences.h"
#include "host/LinuxAutostart.h"
#include "host/QtSystemServices.h"
#include "host/QtTrayService.h"
#include "host/RunStateChannel.h"

#include <QPointer>

MainWindow::MainWindow(const QString &preferencesFile, ProxyChannel *channel) {
    m_view.resize(480, 800);
    m_view.setTitle(QStringLiteral("Pomarel"));
    m_connectivity = std::make_unique<LinuxConnectivity>();
    m_deviceInfo = std::make_unique<LinuxDeviceInfo>();
    m_packageInfo = std::make_unique<QtPackageInfo>();
    m_deviceId = std::make_unique<LinuxDeviceId>();
    m_screen = std::make_unique<QtScreenInfo>(&m_view);
    m_preferences = std::make_unique<FilePreferences>(preferencesFile);
    m_tray = std::make_unique<QtTrayService>();
    m_urlOpener = std::make_unique<QtUrlOpener>();
    m_window =
        std::make_unique<DesktopWindowManager>(m_view, [tray = m_tray.get()] { return tray->isShown(); });
    m_clipboard = std::make_unique<QtClipboard>();
    m_autostart = std::make_unique<LinuxAutostart>(QStringLiteral(POMAREL_APP_ID));
    // Without a channel, m_channel stays null, and so does platform().proxyChannel.
    if (channel) {
        m_channel = std::make_unique<RunStateChannel>(
            *channel, [tray = QPointer<QtTrayService>(m_tray.get())](bool on) {
                if (tray)
                    tray->setConnected(on);
            });
    }

    m_platform.connectivity = m_connectivity.get();
    m_platform.deviceInfo = m_deviceInfo.get();
    m_platform.packageInfo = m_packageInfo.get();
    m_platform.deviceId = m_deviceId.get();
    m_platform.screen = m_screen.get();
    m_platform.preferences = m_preferences.get();
    m_platform.tray = m_tray.get();
    m_platform.urlOpener = m_urlOpener.get();
    m_platform.window = m_window.get();
    m_platform.clipboard = m_clipboard.get();
    m_platform.autostart = m_autostart.get();
    m_platform.proxyChannel = m_channel.get();
}

MainWindow::~MainWindow() = default;

Autostart *MainWindow::autostart() const {
    return m_autostart.get();
}
