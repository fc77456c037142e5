#include "host/DesktopWindowManager.h"
#include "host/HostPaths.h"
#include "host/HostProgram.h"
#include "host/Rendering.h"
#include "host/SingleInstance.h"
#include "host/TerminationSignals.h"
#include "main/AppRoot.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace {

/// A start that cannot go on is said in a window, not only on a standard error nobody reads
/// (a start from the menu or at login has none). Closing it, or an end request, ends the program.
int tellStartFailure(const QString &message) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Pomarel"),
                    QStringLiteral("Pomarel 无法启动。\n\n%1").arg(message), QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    QTimer::singleShot(0, &box, [message] { qInfo("start failure shown: %s", qPrintable(message)); });
    box.exec();
    return 1;
}

} // namespace

int main(int argc, char *argv[]) {
    // The in-app web page's engine draws through contexts shared with the window; this must be
    // said before the application exists. It loads nothing: the engine comes with that page.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName("tarvix");
    // No display name: the platform would append it to every window title ("… — Pomarel").
    // The menu entry's name: desktops match the window to its entry and icon by it.
    QGuiApplication::setDesktopFileName(QStringLiteral(POMAREL_APP_ID));
    if (Rendering::chooseForThisMachine())
        qInfo("no GPU here: windows are drawn by the CPU, only where they change");
    // From here on an end request from the system leaves the way the tray's "退出" does.
    AppRoot *appRoot = nullptr;
    TerminationSignals termination([&appRoot] {
        if (appRoot)
            appRoot->leave();
        else
            QCoreApplication::exit(0);
    });

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption screenshot("screenshot", "Save the first frame to <file> and exit.", "file");
    QCommandLineOption apiRoot("api-root", "Use <url> as the service's base address.", "url");
    QCommandLineOption screenshotAfter("screenshot-after", "With --screenshot: wait <ms> before saving.", "ms", "0");
    parser.addOption(screenshot);
    parser.addOption(screenshotAfter);
    QCommandLineOption minimized("minimized", "Start hidden in the tray (the start at login).");
    parser.addOption(apiRoot);
    parser.addOption(minimized);
    parser.process(app);

    QString apiRootOverride;
    if (parser.isSet(apiRoot)) {
        const QUrl url(parser.value(apiRoot), QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty()) {
            qCritical("--api-root needs an http(s) address, got: %s", qPrintable(parser.value(apiRoot)));
            return 2;
        }
        apiRootOverride = url.toString();
    }

    const HostPaths paths = HostPaths::resolve();
    // One program per data folder: a second launch hands its command line to the first and ends.
    SingleInstance instance(paths.dataDir);
    switch (instance.claim(QCoreApplication::arguments().mid(1))) {
    case SingleInstance::Role::primary:
        break;
    case SingleInstance::Role::handedOver:
        qInfo("Pomarel already runs for %s: its window is shown instead", qPrintable(paths.dataDir));
        return 0;
    case SingleInstance::Role::failed:
        qCritical("%s", qPrintable(instance.error()));
        return tellStartFailure(instance.userMessage());
    }

    HostProgram program(paths, {.apiRootOverride = apiRootOverride, .startHidden = parser.isSet(minimized)});
    MainWindow &window = program.window();
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &window.windowManager(),
                     [&window](const QStringList &arguments) {
                         // A login start while the program already runs leaves the window as it is.
                         if (arguments.contains(QStringLiteral("--minimized")))
                             return;
                         qInfo("a second launch: showing the window");
                         window.windowManager().raise();
                     });
    QQuickView &view = window.view();
    appRoot = &program.root();
    program.show();

    const int after = parser.value(screenshotAfter).toInt();
    if (parser.isSet(screenshot) && after > 0) {
        const QString file = parser.value(screenshot);
        QTimer::singleShot(after, &view, [&view, file] {
            const bool saved = view.grabWindow().save(file);
            qInfo("screenshot %s: %s", saved ? "saved" : "NOT saved", qPrintable(file));
            QCoreApplication::exit(saved ? 0 : 1);
        });
    } else if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&view, file] {
            // grabWindow() must run on the GUI thread, after the frame is complete.
            QTimer::singleShot(0, &view, [&view, file] {
                const bool saved = view.grabWindow().save(file);
                qInfo("screenshot %s: %s", saved ? "saved" : "NOT saved", qPrintable(file));
                QCoreApplication::exit(saved ? 0 : 1);
            });
        }, Qt::SingleShotConnection);
    }
    return app.exec();
}
