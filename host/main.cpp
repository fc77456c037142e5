#include "host/FilePreferences.h"
#include "main/AppRoot.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QQuickView>
#include <QStandardPaths>
#include <QTimer>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("tarvix");
    QApplication::setApplicationDisplayName("Pomarel");

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption screenshot("screenshot", "Save the first frame to <file> and exit.", "file");
    parser.addOption(screenshot);
    parser.process(app);

    FilePreferences preferences(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                "/com.tarvix.macos10921/preferences.json");
    Platform platform;
    platform.preferences = &preferences;

    QQuickView view;
    view.resize(480, 800);
    view.setTitle("Pomarel");
    AppRoot root(platform);
    root.attach(&view);
    view.show();

    if (parser.isSet(screenshot)) {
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
