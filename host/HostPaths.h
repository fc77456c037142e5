#pragma once

#include <QString>

/// Where the host finds its service folder and keeps its data and preferences.
struct HostPaths {
    QString serviceDir;      // scripts, templates, the helper to install
    QString dataDir;         // run files, logs, the installed helper; made by init.sh with mode 0700
    QString preferencesFile; // the host's own preferences

    /// Service folder: TARVIX_SERVICE_DIR, else <prefix>/lib/pomarel/Service (the package) or
    /// <prefix>/share/tarvix/Service next to the installed program, else the build tree's copy. Data folder: TARVIX_DATA_DIR, else the user's data
    /// location + "/com.tarvix.macos10921". Preferences: "host-preferences.json" in the user's
    /// configuration location under "tarvix" (in the data folder when TARVIX_DATA_DIR is set).
    static HostPaths resolve();

    QString service(const QString &name) const { return serviceDir + '/' + name; }
    QString data(const QString &name) const { return dataDir + '/' + name; }
};
