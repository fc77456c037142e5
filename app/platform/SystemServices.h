#pragma once

#include <QCoro/QCoroTask>
#include <QString>

/// Writes text to the system clipboard.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString &text) = 0;
};

/// Opens addresses in the system browser or the application registered for their scheme.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual QCoro::Task<bool> canOpen(QString url) = 0;
    /// Completes with false when the system has nothing to open it with (or the opener failed).
    virtual QCoro::Task<bool> open(QString url) = 0;
};

/// Facts about the machine, read once by the client identity.
struct DeviceInfoData {
    QString osName;        // "Debian GNU/Linux"
    QString osVersion;     // "12 (bookworm)"
    QString kernelRelease; // "6.1.0-18-amd64"
    QString model;         // DMI product name
    QString userName;
    int processorCount = 0;
    qint64 memoryBytes = 0;
};

class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;
    virtual DeviceInfoData read() const = 0;
};

/// A stable identifier of the machine (raw, not hashed); empty when none is available.
class DeviceIdProvider {
public:
    virtual ~DeviceIdProvider() = default;
    virtual QString machineId() const = 0;
};

/// How the machine reaches the network.
class Connectivity {
public:
    enum class Type { none, wifi, ethernet, mobile, other };
    virtual ~Connectivity() = default;
    virtual Type type() const = 0;
};

class ScreenInfo {
public:
    virtual ~ScreenInfo() = default;
    virtual double devicePixelRatio() const = 0;
};

/// Version of the installed package.
class PackageInfo {
public:
    virtual ~PackageInfo() = default;
    virtual QString version() const = 0;
    virtual QString buildNumber() const = 0;
};
