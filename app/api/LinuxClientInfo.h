#pragma once

#include "api/ClientInfo.h"
#include "platform/Platform.h"
#include "platform/SystemServices.h"

#include <QString>
#include <functional>

/// The rules of the client identity, kept as pure functions so each can be checked on its own.
namespace ClientIdentity {
/// macOS release text "Version 13.4 (Build 22F66)" → "13.4(22F66)".
QString macosOsVersion(const QString &releaseText);
/// Linux: version id and kernel release in the same shape, "12(6.1.0-18-amd64)". The version id
/// is the first word of the os-release version ("12 (bookworm)" → "12"); empty parts are left out.
QString linuxOsVersion(const QString &versionId, const QString &kernelRelease);
/// Whole GiB, bytes divided by 1024 three times, each time rounded down.
qint64 memoryGiB(qint64 bytes);
/// Base64 of the user name, the processor count and the whole GiB, joined by commas.
QString details(const QString &userName, int processorCount, qint64 memoryBytes);
/// Shortest decimal text with at least one decimal: 2 → "2.0", 1.25 → "1.25".
QString pixelRatioText(double ratio);
/// The connectivity result's name without its type prefix: "wifi", "ethernet", "none", ...
QString networkName(Connectivity::Type type);
/// Fills "APP_<platformTag>_%s/%s (%s; %s; Scale/%s; Net/%s)". Control characters are dropped
/// from every field so a strange model name can never break the header.
QString userAgent(const QString &platformTag, const QString &osVersion, const QString &model,
                  const QString &appVersion, const QString &details, const QString &pixelRatio,
                  const QString &network);
/// MD5 of the machine id; MD5 of placeholderPrefix + globalInitTime when the id is empty.
QString deviceId(const QString &machineId, const QString &placeholderPrefix, qint64 globalInitTime);

/// Linux facts read from a file-system root ("/" in the program, a folder in tests).
QString readMachineId(const QString &root);         // /etc/machine-id, then /var/lib/dbus/machine-id
DeviceInfoData readDeviceInfo(const QString &root); // os-release, kernel, DMI product name, memory
/// wifi when the default route's interface has wireless/, ethernet for another real interface,
/// none without a default route. `other` when the folder cannot be read.
Connectivity::Type sysClassNetType(const QString &root);
} // namespace ClientIdentity

/// The Linux provider: follows the macOS rules with Linux sources. Platform services win when the
/// host offers them; the files under `root` fill the gaps.
class LinuxClientInfo : public ClientInfo {
public:
    struct Options {
        QString root = QStringLiteral("/");
        std::function<qint64()> globalInitTime; // the system setting globalInitTime
    };
    LinuxClientInfo(Platform platform, Options options);

    QCoro::Task<QString> getDeviceId() override;
    QCoro::Task<QString> getUserAgent(QString appVersion) override;

private:
    Platform m_platform;
    Options m_options;
};
