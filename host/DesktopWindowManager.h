#pragma once

#include "host/QtWindowManager.h"

#include <functional>

/// The main window on a desktop that may have no tray: hiding a window whose tray icon nobody
/// shows would leave the program out of reach, so without a tray the window is minimised instead
/// (and the log says why). A program started with `--minimized` stays out of sight through its
/// start-up: hidden in the tray, or minimised when there is no tray.
class DesktopWindowManager : public QtWindowManager {
    Q_OBJECT
public:
    /// `trayShown` tells whether a tray host shows our icon right now.
    DesktopWindowManager(QWindow &window, std::function<bool()> trayShown, QObject *parent = nullptr);

    /// Every show() of the start-up (until the event loop runs) keeps the window out of sight: the
    /// start with `--minimized`.
    void startHidden();
    /// Shows the window over the others (the tray's click, a second launch).
    void raise();

    void show() override;
    void hide() override;
    void focus() override;

private:
    QWindow &m_window;
    std::function<bool()> m_trayShown;
    bool m_startHidden = false;
};
