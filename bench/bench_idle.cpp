// Idle cost of the client: a returning user with unread messages sits on the node home (the
// announcement bar shown), first with the window shown, then hidden. The parent runs the reference
// service and the client as a child process, and reads the child's CPU time (user + sys from
// /proc/<pid>/stat) and its wake-ups (context switches of all its threads) over each window.
//
//   bench_idle [--seconds 60]
//
// Run it on the display the client would use (e.g. under xvfb-run); without one it uses offscreen.
// The child proves what it measured: the announcement's text, whether it overflows its lane and
// scrolls (its x moves while shown), and that the scroll stands still while hidden.

#include "DevServer.h"
#include "host/FilePreferences.h"
#include "host/Rendering.h"
#include "main/AppRoot.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {

QQuickItem *findNamed(QQuickItem *root, const QString &name) {
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findNamed(child, name))
            return found;
    return nullptr;
}

// ---- the child: the client itself -------------------------------------------------------------

struct Client {
    QQuickView view;
    QQuickItem *text() { return findNamed(view.contentItem(), QStringLiteral("announcementText")); }
    QObject *scroll() {
        QQuickItem *t = text();
        return t && t->parentItem() ? t->parentItem()->findChild<QObject *>(QStringLiteral("announcementScroll"))
                                    : nullptr;
    }
    bool announcementShown() {
        QQuickItem *t = text();
        return t && t->isVisible() && !t->property("text").toString().isEmpty();
    }
    void probe(const char *tag) {
        QQuickItem *t = text();
        QObject *s = scroll();
        const double lane = t && t->parentItem() ? t->parentItem()->width() : 0;
        const QSGRendererInterface *renderer = view.rendererInterface();
        const bool software = renderer && renderer->graphicsApi() == QSGRendererInterface::Software;
        std::printf("probe %s renderer=%s text_chars=%lld text_px=%.0f lane_px=%.0f scrolling=%s x=%.0f\n", tag,
                    !renderer ? "none" : software ? "software" : "gpu-api",
                    t ? static_cast<long long>(t->property("text").toString().size()) : -1LL,
                    t ? t->implicitWidth() : 0.0, lane, s && s->property("running").toBool() ? "yes" : "no",
                    t ? t->x() : 0.0);
        std::fflush(stdout);
    }
};

int runChild(int argc, char **argv, const QString &apiRoot, const QString &dir, bool prepare) {
    QApplication app(argc, argv);
    Rendering::chooseForThisMachine(); // as the program does
    FilePreferences preferences(QDir(dir).filePath(QStringLiteral("preferences.json")));
    Platform platform;
    platform.preferences = &preferences;
    platform.apiRootOverride = apiRoot;
    auto client = std::make_unique<Client>();
    auto root = std::make_unique<AppRoot>(platform);
    root->attach(&client->view);
    client->view.show();

    // Ready once the announcement shows, then a few seconds more for the start-up work to end.
    QElapsedTimer waited;
    waited.start();
    while (!client->announcementShown()) {
        // A first run opens on the guide: leave it as a user does, once its button shows.
        QQuickItem *guide = findNamed(client->view.contentItem(), QStringLiteral("experienceButton"));
        if (guide && guide->isVisible() && guide->isEnabled() && guide->opacity() > 0)
            QMetaObject::invokeMethod(guide, "clicked");
        if (waited.elapsed() > 60000) {
            std::fprintf(stderr, "the announcement never showed\n");
            return 1;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    if (prepare)
        return 0;
    QTimer::singleShot(5000, [&] {
        client->probe("ready");
        std::printf("ready\n");
        std::fflush(stdout);
    });

    // Commands from the parent, one a line: show, hide, probe, quit.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[64] = {};
        const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
        const QByteArray command = QByteArray(line, n > 0 ? int(n) : 0).trimmed();
        if (n <= 0 || command == "quit") {
            input.setEnabled(false);
            QCoreApplication::quit();
        } else if (command == "hide") {
            client->view.hide();
        } else if (command == "show") {
            client->view.show();
        } else if (command == "probe") {
            client->probe(client->view.isVisible() ? "shown" : "hidden");
        }
    });
    const int code = app.exec();
    // The views go before the pages they read.
    root.reset();
    client.reset();
    return code;
}

// ---- the parent: service, child and the figures ---------------------------------------------

struct Usage {
    double cpuSeconds = 0;
    QHash<QString, qint64> switches; // per thread id
};

/// Context switches from `a` to `b`: each thread's own, a thread new since `a` all of its own. A
/// thread that ended in between takes its switches with it (the sum never goes back).
qint64 switchesBetween(const Usage &a, const Usage &b) {
    qint64 n = 0;
    for (auto it = b.switches.cbegin(); it != b.switches.cend(); ++it)
        n += std::max<qint64>(0, it.value() - a.switches.value(it.key(), 0));
    return n;
}

Usage usageOf(qint64 pid) {
    Usage u;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        // Fields after the command name (which may hold spaces): utime and stime are 14 and 15.
        const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (f.size() > 13)
            u.cpuSeconds = double(f[11].toLongLong() + f[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                u.switches[task] += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return u;
}

bool waitForLine(QProcess &child, const QByteArray &prefix, int timeoutMs, QByteArray *line = nullptr) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        while (child.canReadLine()) {
            const QByteArray l = child.readLine().trimmed();
            std::printf("  child: %s\n", l.constData());
            if (l.startsWith(prefix)) {
                if (line)
                    *line = l;
                return true;
            }
        }
        if (child.state() == QProcess::NotRunning)
            return false;
        child.waitForReadyRead(200);
    }
    return false;
}

void sleepMs(int ms) {
    QThread::msleep(ms);
}

} // namespace

int main(int argc, char **argv) {
    if (argc >= 5 && QByteArray(argv[1]) == "--child")
        return runChild(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                        QByteArray(argv[4]) == "prepare");

    QCoreApplication app(argc, argv);
    int seconds = 60;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--seconds")); i >= 0 && i + 1 < args.size())
        seconds = std::max(1, args[i + 1].toInt());

    DevServerOptions options;
    options.logRequests = false;
    options.passwordHashIterations = 1000;
    DevServer server(options);
    if (!server.start()) {
        std::fprintf(stderr, "the reference service did not start\n");
        return 1;
    }
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The client's own logs would wake it to write; a user's client runs without them.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false;*.info=false"));

    const auto start = [&](QProcess &child, const char *mode) {
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(app.applicationFilePath(), {QStringLiteral("--child"), server.baseUrl(), dir.path(),
                                                QString::fromLatin1(mode)});
        return child.waitForStarted(10000);
    };

    // The first run makes the account and stores its data: the measured run is a returning user.
    {
        QProcess first;
        if (!start(first, "prepare") || !first.waitForFinished(90000) || first.exitCode() != 0) {
            std::fprintf(stderr, "the first run failed\n");
            return 1;
        }
    }

    QProcess child;
    if (!start(child, "measure") || !waitForLine(child, "ready", 90000)) {
        std::fprintf(stderr, "the client did not get ready\n");
        return 1;
    }
    const qint64 pid = child.processId();
    const auto send = [&](const char *command) {
        child.write(command);
        child.write("\n");
        child.waitForBytesWritten(1000);
    };
    const auto window = [&](const char *tag) {
        const Usage a = usageOf(pid);
        sleepMs(seconds * 1000);
        const Usage b = usageOf(pid);
        const double cpu = b.cpuSeconds - a.cpuSeconds;
        const double wakeups = double(switchesBetween(a, b)) / seconds;
        std::printf("idle %s: cpu %.2f s over %d s, %.1f wake-ups/s\n", tag, cpu, seconds, wakeups);
        std::fflush(stdout);
    };

    // Shown: two probes a second apart prove whether the text moves.
    send("probe");
    waitForLine(child, "probe", 5000);
    sleepMs(1000);
    send("probe");
    waitForLine(child, "probe", 5000);
    window("shown");

    send("hide");
    sleepMs(2000);
    send("probe");
    waitForLine(child, "probe", 5000);
    window("hidden");
    send("probe");
    waitForLine(child, "probe", 5000);

    send("quit");
    if (!child.waitForFinished(20000))
        child.kill();
    return 0;
}
