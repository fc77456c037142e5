#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef POMAREL_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication; // widget parts (the host's tray menu) need one
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

// Every test binary runs with a GUI application (offscreen) and its own runtime and cache folders.
int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("XDG_CACHE_HOME", (runtime.path() + "/cache").toUtf8());
    // As in the host: the in-app web page's engine shares the window's graphics contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
