#pragma once

#include "platform/SystemServices.h"

#include <QObject>

class QNetworkInformation;
class QWindow;

/// Clipboard over the GUI application's clipboard.
class QtClipboard : public Clipboard {
public:
    void setText(const QString &text) override;
};

/// Opens addresses with the desktop's default handlers; "can open" asks xdg-mime whether a
/// handler is registered for the address's scheme.
class QtUrlOpener : public UrlOpener {
public:
    QCoro::Task<bool> canOpen(QString url) override;
    /// Runs xdg-open and reads its exit status. An opener still running after a few seconds runs
    /// the handler itself (a terminal browser, say): that counts as opened, and it is left to end.
    QCoro::Task<bool> open(QString url) override;
    static constexpr int answerWaitMs = 5000;
};

/// Reads /etc/os-release, the kernel, DMI and /proc/meminfo.
class LinuxDeviceInfo : public DeviceInfo {
public:
    DeviceInfoData read() const override;
};

/// The systemd/D-Bus machine id.
class LinuxDeviceId : public DeviceIdProvider {
public:
    QString machineId() const override;
};

/// Network type from QNetworkInformation, else from the default route's interface in /sys/class/net.
class LinuxConnectivity : public Connectivity {
public:
    LinuxConnectivity();
    Type type() const override;
    /// The fallback on its own, over a /proc/net/route and /sys/class/net of the caller's choice.
    static Type fromSysfs(const QString &routeFile, const QString &netDir);

private:
    QNetworkInformation *m_info = nullptr;
};

/// The pixel ratio of the screen the window is on (the primary screen before it shows).
class QtScreenInfo : public ScreenInfo {
public:
    explicit QtScreenInfo(QWindow *window = nullptr)
        : m_window(window) {}
    double devicePixelRatio() const override;

private:
    QWindow *m_window;
};

/// The version and build number the build carries.
class QtPackageInfo : public PackageInfo {
public:
    QString version() const override;
    QString buildNumber() const override;
};
