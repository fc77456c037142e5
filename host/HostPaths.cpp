/*
 * Builds HostPaths from environment overrides, the program's own folder and the standard
 * locations.
 */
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
    // The package keeps the folder with the program's private library (it holds the helper, a
    // program of the machine's architecture); a plain install keeps it under share/.
    const QString bin = QCoreApplication::applicationDirPath();
    paths.serviceDir = serviceOverride;
    // Both places are checked, but the first one holding startv2.sh wins, and only when no
    // override was set; the override is taken without any check.
    for (const char *place : {"/../lib/pomarel/Service", "/../share/tarvix/Service"}) {
        const QString installed = QDir::cleanPath(bin + QLatin1String(place));
        if (paths.serviceDir.isEmpty() && QFileInfo(installed + QStringLiteral("/startv2.sh")).isFile())
            paths.serviceDir = installed;
    }
    if (paths.serviceDir.isEmpty())
        paths.serviceDir = QStringLiteral(TARVIX_BUILD_SERVICE_DIR);

    const QString dataOverride = qEnvironmentVariable("TARVIX_DATA_DIR");
    if (!dataOverride.isEmpty()) {
        paths.dataDir = dataOverride;
        // With TARVIX_DATA_DIR set, the preferences file moves into the data folder too, so both
        // follow the one variable.
        paths.preferencesFile = dataOverride + QStringLiteral("/host-preferences.json");
    } else {
        paths.dataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/com.tarvix.macos10921");
        paths.preferencesFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                QStringLiteral("/tarvix/host-preferences.json");
    }
    return paths;
}
