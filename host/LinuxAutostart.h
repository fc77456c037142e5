#pragma once

#include "platform/Autostart.h"

#include <QString>

/// Start at login on the freedesktop desktops: an entry `<app id>.desktop` in
/// `$XDG_CONFIG_HOME/autostart` (~/.config/autostart) whose Exec is the installed menu entry's with
/// `--minimized`, so the program starts hidden in the tray. `TARVIX_CONFIG_DIR` takes the place of
/// the user's configuration folder for this entry alone (a demo or trial run keeps its entry in its
/// own folder, while the desktop proxy stays the session's).
class LinuxAutostart : public Autostart {
public:
    /// `exec` is the command line the login entry runs, before `--minimized`; empty: the installed
    /// menu entry's (see installedExec), else this very program. `configDir` replaces the user's
    /// configuration folder (tests); empty: read it from the environment at every call
    /// (`TARVIX_CONFIG_DIR`, else the user's).
    LinuxAutostart(QString appId, QString exec = {}, QString configDir = {});

    bool isEnabled() const override;
    bool setEnabled(bool on) override;

    QString entryPath() const;
    /// The Exec of `<appId>.desktop` in the applications folders of XDG_DATA_DIRS, its field codes
    /// (%U, %f, ...) dropped; empty when no entry is installed.
    static QString installedExec(const QString &appId);
    /// `path` as one argument of an Exec line (quoted where the desktop entry rules ask for it);
    /// empty when it holds a character no Exec line can carry (a line break, a control character).
    static QString execArgument(const QString &path);
    /// The value of `key` in the [Desktop Entry] group of an entry's text; empty when absent.
    static QString entryValue(const QString &text, const QString &key);

private:
    QString exec() const;

    QString m_appId;
    QString m_exec;
    QString m_configDir;
};
