/*
 * Wraps QtWindowManager so that hiding depends on whether a tray shows the icon, which m_trayShown
 * is asked at each call. m_startHidden is set by startHidden(). It is cleared by raise(), or by a
 * zero-delay timer once the event loop runs, so only the show() calls made during start-up are
 * held back.
 */
#include "host/DesktopWindowManager.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QWindow>

namespace {
Q_LOGGING_CATEGORY(lcWindow, "tarvix.window")
}

DesktopWindowManager::DesktopWindowManager(QWindow &window, std::function<bool()> trayShown, QObject *parent)
    : QtWindowManager(window, parent)
    , m_window(window)
    , m_trayShown(std::move(trayShown)) {}

void DesktopWindowManager::startHidden() {
    m_startHidden = true;
    QTimer::singleShot(0, this, [this] {
        if (!m_startHidden)
            return;
        m_startHidden = false;
        if (m_trayShown())
            qCInfo(lcWindow, "started minimized: the window stays hidden in the tray");
        else
            qCInfo(lcWindow, "started minimized, but no tray shows our icon: the window starts minimised");
    });
}

void DesktopWindowManager::show() {
    // While starting hidden, a tray keeps the window hidden; without one it is minimised instead.
    if (m_startHidden) {
        if (!m_trayShown())
            m_window.showMinimized();
        return;
    }
    // A minimised window stays minimised on show(): bring it back to its normal state.
    Qt::WindowStates states = m_window.windowStates();
    if (states.testFlag(Qt::WindowMinimized))
        m_window.setWindowStates(states.setFlag(Qt::WindowMinimized, false));
    QtWindowManager::show();
}

void DesktopWindowManager::hide() {
    if (m_trayShown()) {
        QtWindowManager::hide();
        return;
    }
    qCInfo(lcWindow,
           "no tray shows our icon: the window is minimised instead of hidden, so it stays reachable");
    m_window.showMinimized();
}

void DesktopWindowManager::focus() {
    raise();
}

void DesktopWindowManager::raise() {
    // Clearing the flag first makes the following show() really show the window, even during
    // start-up.
    m_startHidden = false;
    show();
    m_window.raise();
    m_window.requestActivate();
}
