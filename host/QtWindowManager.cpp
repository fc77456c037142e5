/*
 * Drives one QWindow, held by reference so it must outlive the manager, and turns its size and
 * activation changes into the resized and focused signals. An event filter on the window catches
 * Close events: while close is prevented, a user's close becomes closeRequested, and close()
 * raises a flag so the program's own close still goes through.
 */
#include "host/QtWindowManager.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

QtWindowManager::QtWindowManager(QWindow &window, QObject *parent)
    : WindowManager(parent)
    , m_window(window) {
    m_window.installEventFilter(this);
    connect(&m_window, &QWindow::widthChanged, this, [this] { emit resized(m_window.size()); });
    connect(&m_window, &QWindow::heightChanged, this, [this] { emit resized(m_window.size()); });
    connect(&m_window, &QWindow::activeChanged, this, [this] {
        // activeChanged fires both when the window gains activation and when it loses it; only the
        // gain is reported.
        if (m_window.isActive())
            emit focused();
    });
}

void QtWindowManager::setSize(QSize size) {
    m_window.resize(size);
}

QSize QtWindowManager::size() const {
    return m_window.size();
}

void QtWindowManager::setMinimumSize(QSize size) {
    m_window.setMinimumSize(size);
}

void QtWindowManager::setMaximumSize(QSize size) {
    m_window.setMaximumSize(size);
}

void QtWindowManager::center() {
    // A window not yet placed on a screen is centred on the primary screen; with no screen at all
    // it stays where it is.
    QScreen *screen = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // For example, an 800x600 window on a 1920x1040 available area at the origin gets the centre
    // (959, 519) and lands at (560, 220).
    QRect frame(QPoint(), m_window.size());
    frame.moveCenter(screen->availableGeometry().center());
    m_window.setPosition(frame.topLeft());
}

void QtWindowManager::show() {
    m_window.show();
}

void QtWindowManager::hide() {
    m_window.hide();
}

void QtWindowManager::focus() {
    m_window.show();
    m_window.raise();
    m_window.requestActivate();
}

bool QtWindowManager::isVisible() const {
    return m_window.isVisible();
}

void QtWindowManager::setTitle(const QString &title) {
    m_window.setTitle(title);
}

void QtWindowManager::setSkipTaskbar(bool skip) {
    // A tool window stays out of the task bar on the common Linux window managers.
    const bool visible = m_window.isVisible();
    // Visibility is read before the flag changes and the window is shown again afterwards, so a
    // visible window stays visible across the change.
    m_window.setFlag(Qt::Tool, skip);
    if (visible)
        m_window.show();
}

void QtWindowManager::setPreventClose(bool prevent) {
    m_preventClose = prevent;
}

bool QtWindowManager::isPreventClose() const {
    return m_preventClose;
}

void QtWindowManager::close() {
    // The flag holds only for the synchronous close() call, so the filter lets this Close through;
    // clearing it afterwards makes later user closes caught again.
    m_closing = true;
    m_window.close();
    m_closing = false;
}

bool QtWindowManager::eventFilter(QObject *watched, QEvent *event) {
    if (watched == &m_window && event->type() == QEvent::Close && m_preventClose && !m_closing) {
        event->ignore();
        emit closeRequested();
        return true;
    }
    return WindowManager::eventFilter(watched, event);
}
