// Start-up measurement: process start to the first frame of the splash, and peak memory, for the
// program's root view against a minimal Qt Quick window, measured alternately in one run.
//
//   bench_startup [--rounds N]     runs N rounds of both children, prints each and the medians
//   bench_startup --child app      one child: the program's root view (what tarvix shows first)
//   bench_startup --child minimal  one child: a window with one rectangle and one text
//
// The parent reads CLOCK_MONOTONIC before it starts a child; the child prints the same clock at its
// first swapped frame, so the figure includes loading the program and its libraries.

#include "host/FilePreferences.h"
#include "main/AppRoot.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

qint64 monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

qint64 peakRssKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Prints "frame <ns> <peak kB>" at the first swapped frame and quits.
void reportFirstFrame(QQuickWindow *window) {
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            std::printf("frame %lld %lld\n", static_cast<long long>(monotonicNs()),
                        static_cast<long long>(peakRssKb()));
            std::fflush(stdout);
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        },
        Qt::SingleShotConnection);
}

int runMinimal(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    QQuickView view;
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\n"
                      "Rectangle { color: \"#F7F6F8\"\n"
                      "  Text { anchors.centerIn: parent; text: \"Pomarel\"; font.pixelSize: 32 } }",
                      QUrl());
    auto *root = qobject_cast<QQuickItem *>(component.create());
    root->setParentItem(view.contentItem());
    root->setSize(QSizeF(480, 800));
    view.resize(480, 800);
    reportFirstFrame(&view);
    view.show();
    return app.exec();
}

int runApp(int argc, char **argv) {
    // As the host starts: a widgets application (the tray needs it) and one Quick view.
    QApplication app(argc, argv);
    QTemporaryDir data;
    FilePreferences preferences(data.filePath(QStringLiteral("preferences.json")));
    Platform platform;
    platform.preferences = &preferences;
    // A closed local port: the first global data request fails fast without touching the network.
    platform.apiRootOverride = QStringLiteral("http://127.0.0.1:9");
    QQuickView view;
    AppRoot root(platform);
    reportFirstFrame(&view);
    root.attach(&view);
    view.show();
    return app.exec();
}

struct Sample {
    double ms = 0;
    qint64 peakKb = 0;
};

bool runChild(const QString &self, const QString &kind, Sample &out) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 start = monotonicNs();
    child.start(self, {QStringLiteral("--child"), kind});
    if (!child.waitForFinished(60000))
        return false;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3 && parts[0] == "frame") {
            out.ms = double(parts[1].toLongLong() - start) / 1e6;
            out.peakKb = parts[2].toLongLong();
            return true;
        }
    }
    return false;
}

template <class T> T median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    if (argc >= 3 && QByteArray(argv[1]) == "--child")
        return QByteArray(argv[2]) == "app" ? runApp(argc, argv) : runMinimal(argc, argv);

    QCoreApplication app(argc, argv);
    int rounds = 7;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--rounds")); i >= 0 && i + 1 < args.size())
        rounds = std::max(1, args[i + 1].toInt());

    std::vector<double> appMs, minimalMs;
    std::vector<qint64> appKb, minimalKb;
    for (int r = 0; r < rounds; ++r) {
        for (const QString &kind : {QStringLiteral("minimal"), QStringLiteral("app")}) {
            Sample s;
            if (!runChild(app.applicationFilePath(), kind, s)) {
                std::fprintf(stderr, "child %s failed\n", qPrintable(kind));
                return 1;
            }
            std::printf("round %d %-7s first frame %7.1f ms  peak RSS %6.1f MB\n", r + 1, qPrintable(kind),
                        s.ms, s.peakKb / 1024.0);
            (kind == QLatin1String("app") ? appMs : minimalMs).push_back(s.ms);
            (kind == QLatin1String("app") ? appKb : minimalKb).push_back(s.peakKb);
        }
    }
    const double a = median(appMs), m = median(minimalMs);
    const double ak = median(appKb) / 1024.0, mk = median(minimalKb) / 1024.0;
    std::printf("median minimal: %.1f ms, %.1f MB\n", m, mk);
    std::printf("median app:     %.1f ms, %.1f MB\n", a, ak);
    std::printf("ratio app/minimal: time %.2fx, peak RSS %.2fx\n", a / m, ak / mk);
    return 0;
}
