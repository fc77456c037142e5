/*
 * Drives the main window through the platform's window service, or straight on the QWindow when
 * there is none: setupWindow() sizes, limits and titles it, and attach() wires its close and
 * resize events. A resize updates the screen metrics in Adapt at once, while a single-shot timer
 * sends one re-layout broadcast after resizing stops. Without a window service setupWindow() works
 * on the window given to attach(), so attach() comes first, as AppRoot calls them.
 */
#include "main/MyAppPage.h"

#include "build_config.h"
#include "data/Global.h"
#include "common/Logger.h"
#include "common/Tools.h"
#include "desktop/DesktopTrayMenu.h"
#include "ui/Adapt.h"
#include "framework/Broadcaster.h"
#include "common/Env.h"
#include "framework/PageBase.h"
#include "platform/SystemServices.h"
#include "platform/TrayService.h"
#include "platform/WindowManager.h"
#include "widgets/home/scaffold/ScaffoldAction.h"

#include <QScreen>
#include <QWindow>

namespace {
const Logger &log() {
    return Logger::of("/main");
}
} // namespace

MyAppPage::MyAppPage(const Env &env, Adapt &adapt, QObject *parent)
    : QObject(parent)
    , m_env(env)
    , m_adapt(adapt) {
    // Each resize restarts this single-shot timer, so onWindowResized() runs once, 150 ms after
    // the last size change.
    m_settle.setSingleShot(true);
    m_settle.setInterval(resizeSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &MyAppPage::onWindowResized);
}

QString MyAppPage::defaultTitle(const QString &appVersion, const QVariantMap &apiBody, Kplatform::Os os) {
    // On desktop the title shows the version and ignores apiBody.
    if (Kplatform::isDesktopApp(os))
        return "Pomarel - V" + Tools::getAppVersionDisplay(appVersion);
    const QString title = Tools::getStringValue(apiBody, {"data", "app_title"});
    return title.isEmpty() ? QStringLiteral("Pomarel") : title;
}

QString MyAppPage::currentTitle() const {
    QString version = m_env.platform.packageInfo ? m_env.platform.packageInfo->version() : QString();
    // Without a packaged version the build's own version string is used.
    if (version.isEmpty())
        version = QString::fromLatin1(BuildConfig::appVersion);
    // apiBody is left empty, so off desktop the title is always "Pomarel".
    return defaultTitle(version);
}

void MyAppPage::attach(QWindow *window) {
    m_window = window;
    if (WindowManager *wm = m_env.platform.window) {
        wm->setPreventClose(true);
        connect(wm, &WindowManager::closeRequested, this, &MyAppPage::onWindowClose);
        connect(wm, &WindowManager::resized, this, &MyAppPage::onWindowResize);
    }
    if (window) {
        // A resize that changes both dimensions reports the full size twice; the timer still
        // settles once.
        connect(window, &QWindow::widthChanged, this, [this] { onWindowResize(m_window->size()); });
        connect(window, &QWindow::heightChanged, this, [this] { onWindowResize(m_window->size()); });
    }
    // The tray menu answers the tray's own events; the tooltip names the program and its version.
    if (m_env.trayMenu)
        m_env.trayMenu->initTrayMenu();
    if (TrayService *tray = m_env.platform.tray)
        tray->setToolTip(currentTitle());
}

void MyAppPage::setupWindow() {
    const QString title = currentTitle();
    if (WindowManager *wm = m_env.platform.window) {
        // Only macOS and Linux get the initial size; elsewhere the window keeps its own size
        // before centring and limits.
        if (Kplatform::isMacOS() || Kplatform::isLinux())
            wm->setSize(initialSize);
        wm->center();
        wm->setMinimumSize(minimumSize);
        wm->setMaximumSize(maximumSize);
        wm->show();
        wm->setSkipTaskbar(false);
        wm->setTitle(title);
        refreshMetrics(wm->size());
    } else if (m_window) {
        // No window service (a test or a measurement): the same limits straight on the window.
        m_window->resize(initialSize);
        m_window->setMinimumSize(minimumSize);
        m_window->setMaximumSize(maximumSize);
        m_window->setTitle(title);
        refreshMetrics(m_window->size());
    }
}

void MyAppPage::refreshMetrics(QSize size) {
    // A size with no area leaves the metrics as they were.
    if (size.isEmpty())
        return;
    // Starting from the current snapshot keeps every field other than size and pixel ratio.
    MediaSnapshot snapshot = m_adapt.mediaQuery();
    snapshot.width = size.width();
    snapshot.height = size.height();
    if (m_window)
        snapshot.pixelRatio = m_window->devicePixelRatio();
    else if (m_env.platform.screen)
        snapshot.pixelRatio = m_env.platform.screen->devicePixelRatio();
    m_adapt.update(snapshot);
}

void MyAppPage::onWindowClose() {
    WindowManager *wm = m_env.platform.window;
    // Closing only hides while prevent-close is set; otherwise this handler does nothing.
    if (wm && wm->isPreventClose()) {
        log().log("onWindowClose: 隐藏窗口");
        wm->hide();
    }
}

void MyAppPage::onWindowResize(QSize size) {
    refreshMetrics(size);
    m_settle.start();
}

void MyAppPage::onWindowResized() {
    // Pages re-lay out through the scaffold once it exists; before that the metrics suffice.
    if (m_env.broadcaster)
        m_env.broadcaster->broadcast(ScaffoldActionCreator::onUpdateUIAction());
}
