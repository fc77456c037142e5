#include "host/AppDelegate.h"
#include "host/HostPaths.h"
#include "host/MainWindow.h"
#include "host/TerminationSignals.h"
#include "main/AppRoot.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <QUrl>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("tarvix");
    QApplication::setApplicationDisplayName("Pomarel");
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
    parser.addOption(apiRoot);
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
    AppDelegate delegate(paths);
    delegate.applicationDidFinishLaunching();

    MainWindow window(paths.data("preferences.json"), delegate.channel());
    window.setApiRootOverride(apiRootOverride);
    QQuickView &view = window.view();
    AppRoot root(window.platform());
    appRoot = &root;
    root.attach(&view);
    view.show();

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
