#pragma once

#include "common/Kplatform.h"

#include <QObject>
#include <QSize>
#include <QTimer>
#include <QVariantMap>

struct Env;
class Adapt;
class QWindow;

/// The main window's side of the program: its geometry and limits, its title, and what its
/// window events do (closing hides it, a resize refreshes the screen metrics and, once the home
/// scaffold exists, re-lays the pages out). The tray menu (DesktopTrayMenu) answers the tray.
class MyAppPage : public QObject {
    Q_OBJECT
public:
    static constexpr QSize initialSize{480, 800};
    static constexpr QSize minimumSize{480, 650};
    static constexpr QSize maximumSize{672, 1120};
    /// A resize counts as finished after this quiet time; the pages re-lay out once then.
    static constexpr int resizeSettleMs = 150;

    MyAppPage(const Env &env, Adapt &adapt, QObject *parent = nullptr);

    /// "Pomarel - V2.5" on desktop; elsewhere the service's app_title, else "Pomarel".
    static QString defaultTitle(const QString &appVersion, const QVariantMap &apiBody = {},
                                Kplatform::Os os = Kplatform::current());
    QString currentTitle() const;

    /// Builds the tray menu, listens to the window, and keeps it from closing (it hides instead).
    void attach(QWindow *window);
    /// Sizes, centres, limits, shows and titles the window, then takes its metrics.
    void setupWindow();

    void onWindowClose();
    /// The window's size changed; the metrics follow at once, the pages when it settles.
    void onWindowResize(QSize size);
    void onWindowResized();

private:
    void refreshMetrics(QSize size);

    const Env &m_env;
    Adapt &m_adapt;
    QWindow *m_window = nullptr;
    QTimer m_settle;
};
