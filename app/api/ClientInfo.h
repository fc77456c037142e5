#pragma once

#include <QCoro/QCoroTask>
#include <QString>

/// The device's identity as the backend sees it: a stable device id (an MD5 digest) and the
/// user agent text. One provider per platform.
class ClientInfo {
public:
    virtual ~ClientInfo() = default;
    /// 32 lower-case hexadecimal characters, stable for the machine.
    virtual QCoro::Task<QString> getDeviceId() = 0;
    /// "APP_<PLATFORM>_<os>/<model> (<app version>; <details>; Scale/<ratio>; Net/<network>)".
    virtual QCoro::Task<QString> getUserAgent(QString appVersion) = 0;
};
