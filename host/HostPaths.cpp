#include "host/HostPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef TARVIX_BUILD_SERVICE_DIR
#define TARVIX_BUILD_SERVICE_DIR ""
#endif

HostPaths HostPaths::resolve() {
    HostPaths paths;
    const QString serviceOverride = qEnvironmentVariable("TARVIX_SERVICE_DIR");
    const QString installed =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tarvix/Service"));
    if (!serviceOverride.isEmpty())
        paths.serviceDir = serviceOverride;
    else if (QFileInfo(installed + QStringLiteral("/startv2.sh")).isFile())
        paths.serviceDir = installed;
    else
        paths.serviceDir = QStringLiteral(TARVIX_BUILD_SERVICE_DIR);

    const QString dataOverride = qEnvironmentVariable("TARVIX_DATA_DIR");
    if (!dataOverride.isEmpty()) {
        paths.dataDir = dataOverride;
        paths.preferencesFile = dataOverride + QStringLiteral("/host-preferences.json");
    } else {
        paths.dataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/com.tarvix.macos10921");
        paths.preferencesFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                QStringLiteral("/tarvix/host-preferences.json");
    }
    return paths;
}
