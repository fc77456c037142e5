#pragma once

#include "host/AppDelegate.h"
#include "host/HostPaths.h"
#include "host/MainWindow.h"

#include <QString>
#include <memory>

class AppRoot;

/// The program as it starts: the host's launch work (the channel thread and its handler), the
/// main window with the platform services and the channel App receives, and App attached to that
/// window. `main()` builds exactly this, and so do the end-to-end tests: a wiring between host and
/// App that the tests did not share could hide a fault only users would meet.
class HostProgram {
public:
    struct Options {
        QString apiRootOverride; // --api-root, already checked
        bool startHidden = false; // --minimized: the start at login
    };

    HostProgram(const HostPaths &paths, const Options &options);
    ~HostProgram();

    /// Shows the window (hidden in the tray for a start at login).
    void show();
    MainWindow &window() { return m_window; }
    AppRoot &root() { return *m_root; }

private:
    AppDelegate m_delegate;
    MainWindow m_window;
    std::unique_ptr<AppRoot> m_root;
};
