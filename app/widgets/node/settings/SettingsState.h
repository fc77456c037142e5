#pragma once

#include "session/Session.h"

#include <QList>
#include <QString>

/// One offered proxy mode of the settings page.
struct ProxyModeItem {
    int mode = 0;
    QString imagePath;
    QString description;
    QString nameTag; // empty: no tag
    bool operator==(const ProxyModeItem &) const = default;
};

/// The node settings page ("/node/settings").
struct SettingsState {
    int socks5ProxyPort = 10793;
    int proxyModeCurrent = 1;
    QList<ProxyModeItem> proxyModeData; // in the order offered
    bool allowLanConnect = false;
    bool autoConnectOnOpen = true;
    bool openOnStartAvailable = false; // the desktop can start the program at login
    bool openOnStart = false;          // as the desktop has it (its entry), not only as stored
    int titleLongPressCount = 1;
    bool developerOptions = false; // the system setting "developerOptions"
    QString forcedApiUrl;          // the system setting "forcedApiUrl"
    SessionData session;
    bool operator==(const SettingsState &) const = default;
};
