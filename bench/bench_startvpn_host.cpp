// The host end to end with the real parts: startVPN sent over the channel until the local SOCKS
// and HTTP ports accept (core, companion and, afterwards, the system proxy helper against a
// keyfile gsettings backend), and throughput through our rendered configuration against v2ray
// with a bare configuration, all through a Trojan node on loopback; and how long after a kill -9
// of the core the desktop proxy is handed back. A start's counters carry the medians of its paired
// rounds (ours against the raw core and companion):
//   bench_startvpn_host --benchmark_filter=StartVpn
//   bench_startvpn_host --benchmark_filter=CoreKilled --benchmark_repetitions=5
#include "host/ChannelThread.h"
#include "host/ProxyServiceHandler.h"
#include "host/QtProxyChannel.h"
#include "host/testing/TrojanNode.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

#ifndef TARVIX_BENCH_SERVICE_DIR
#define TARVIX_BENCH_SERVICE_DIR ""
#endif

namespace {

/// A SOCKS port p with p - 1 (HTTP) and p + 1 (PAC) free, below the kernel's ephemeral range. A
/// port from that range can be given to any outgoing connection on the machine between two
/// starts (a busy machine makes many); the core or the companion then cannot bind it and the
/// start fails. The program's own default port (10793) is below that range as well.
quint16 portPairBelowEphemeralRange() {
    int low = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly))
        low = range.readAll().simplified().split(' ').value(0).toInt();
    const int from = std::max(1100, low - 12000);
    for (int attempt = 0; attempt < 200 && low - 2 > from; ++attempt) {
        const auto p = quint16(QRandomGenerator::global()->bounded(from, low - 2));
        QTcpServer a;
        QTcpServer b;
        QTcpServer c;
        if (a.listen(QHostAddress::Any, p) && b.listen(QHostAddress::Any, p - 1) && c.listen(QHostAddress::Any, p + 1))
            return p;
    }
    return 0;
}

/// The last lines of a log the core or the companion wrote, for a failed start's report.
void printTail(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    std::fprintf(stderr, "--- %s\n", qPrintable(path));
    for (qsizetype i = std::max<qsizetype>(0, lines.size() - 10); i < lines.size(); ++i)
        std::fprintf(stderr, "%s\n", lines[i].constData());
}

/// One node and one host for the whole run.
struct World {
    QTemporaryDir root;
    std::unique_ptr<TrojanNode> node;
    std::unique_ptr<ChannelThread> thread;
    std::unique_ptr<QtProxyChannel> channel;
    quint16 socksPort = 0;
    bool ok = false;

    World() {
        QDir().mkpath(root.filePath("node"));
        QDir().mkpath(root.filePath("config"));
        qputenv("XDG_CONFIG_HOME", root.filePath("config").toUtf8());
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        node = std::make_unique<TrojanNode>(root.filePath("node"));
        QString error;
        if (!node->start(&error)) {
            qWarning("node: %s", qPrintable(error));
            return;
        }
        qputenv("SSL_CERT_FILE", node->caFile().toUtf8());
        socksPort = portPairBelowEphemeralRange();
        const HostPaths paths{QString(TARVIX_BENCH_SERVICE_DIR), root.filePath("data"), root.filePath("data/prefs.json")};
        thread = std::make_unique<ChannelThread>([paths] { return std::make_unique<ProxyServiceHandler>(paths); });
        channel = std::make_unique<QtProxyChannel>(*thread);
        ok = socksPort != 0;
    }
    ~World() {
        if (channel)
            QCoro::waitFor(channel->invokeMethod("stopVPN", {}));
    }
    QVariantMap startArgs(int mode) const {
        return {{"server", "127.0.0.1"}, {"port", node->port()},        {"password", node->password()},
                {"proxyMode", mode},     {"socks5ProxyPort", socksPort}, {"allowLanConnect", false},
                {"sni", node->sni()}};
    }
};

// Made on first use, destroyed by main() while the application object still lives.
std::unique_ptr<World> theWorld;
World &world() {
    if (!theWorld)
        theWorld = std::make_unique<World>();
    return *theWorld;
}

QString writeBareConfig(const World &w, quint16 port) {
    const QString conf = w.root.filePath("bare.json");
    QFile file(conf);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(QString(R"({"inbounds": [{"protocol": "socks", "listen": "127.0.0.1", "port": %1,
        "settings": {"auth": "noauth", "udp": false}}],
      "outbounds": [{"protocol": "trojan", "settings": {"servers": [{"address": "127.0.0.1", "port": %2,
        "password": "%3"}]}, "streamSettings": {"network": "tcp", "security": "tls",
        "tlsSettings": {"serverName": "%4"}}}]})")
                   .arg(port)
                   .arg(w.node->port())
                   .arg(w.node->password(), w.node->sni())
                   .toUtf8());
    return conf;
}

/// The floor: v2ray alone with a bare configuration, from spawn to its SOCKS port accepting.
void BM_BareCoreStart(benchmark::State &state) {
    World &w = world();
    const quint16 port = freePort();
    const QString conf = writeBareConfig(w, port);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess core;
        core.start("v2ray", {"-config", conf});
        while (!isAccepting(port) && timer.elapsed() < 20000)
            QThread::usleep(500);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        core.terminate();
        core.waitForFinished(5000);
    }
}
BENCHMARK(BM_BareCoreStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

double medianOf(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// Polls until both local ports accept (20 s at most); the elapsed milliseconds, or -1.
double untilBothAccept(const QElapsedTimer &timer, quint16 socks, quint16 http) {
    bool socksUp = false;
    bool httpUp = false;
    while (!(socksUp && httpUp) && timer.elapsed() < 20000) {
        socksUp = socksUp || isAccepting(socks);
        httpUp = httpUp || isAccepting(http);
        if (!(socksUp && httpUp))
            QThread::usleep(500);
    }
    return socksUp && httpUp ? double(timer.nsecsElapsed()) / 1e6 : -1;
}

/// The same core and companion on the very configurations the host rendered, started straight
/// (no host, no scripts): the floor a start can reach. Stopped before it returns.
double rawStart(const World &w, const QString &coreConf, const QString &companionConf) {
    QProcess core;
    QProcess companion;
    for (QProcess *p : {&core, &companion}) {
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
    }
    QElapsedTimer timer;
    timer.start();
    core.start("v2ray", {"-config", coreConf});
    companion.start("/usr/sbin/privoxy", {"--no-daemon", companionConf});
    const double ms = untilBothAccept(timer, w.socksPort, w.socksPort - 1);
    for (QProcess *p : {&core, &companion}) {
        p->terminate();
        if (!p->waitForFinished(5000)) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
    return ms;
}

/// startVPN over the channel until the local SOCKS and HTTP ports accept, each round paired with
/// the raw core and companion on the configurations that start rendered (the baseline), so both
/// see the same machine load. Counters: medians of ours, of the baseline, their ratio, and the
/// median time to startVPN's reply (ports up and the desktop proxy set). range 0: proxy mode.
void BM_StartVpnToPortsAccepting(benchmark::State &state) {
    World &w = world();
    if (!w.ok) {
        state.SkipWithError("no Trojan node");
        return;
    }
    const int mode = int(state.range(0));
    // The first start installs the helper; measure the steady state.
    QCoro::waitFor(w.channel->invokeMethod("startVPN", w.startArgs(mode)));
    QCoro::waitFor(w.channel->invokeMethod("stopVPN", {}));
    const QString coreConf = w.root.filePath("raw-core.json");
    const QString companionConf = w.root.filePath("raw-privoxy.config");
    std::vector<double> ours, raw, reply;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto call = w.channel->invokeMethod("startVPN", w.startArgs(mode));
        const double portsMs = untilBothAccept(timer, w.socksPort, w.socksPort - 1);
        const ChannelReply answer = QCoro::waitFor(call);
        reply.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!answer.value.toBool() || portsMs < 0) {
            printTail(w.root.filePath("data/tarvixlf-run.log"));
            printTail(w.root.filePath("data/tarvixhttp.log"));
            state.SkipWithError("startVPN failed");
            break;
        }
        ours.push_back(portsMs);
        state.SetIterationTime(portsMs / 1000.0);
        // The configurations this start rendered, for the paired baseline.
        QFile::remove(coreConf);
        QFile::remove(companionConf);
        QFile::copy(w.root.filePath("data/tarvixlf-run.conf"), coreConf);
        QFile::copy(w.root.filePath("data/privoxy.config"), companionConf);
        QCoro::waitFor(w.channel->invokeMethod("stopVPN", {}));
        const double rawMs = rawStart(w, coreConf, companionConf);
        if (rawMs < 0) {
            state.SkipWithError("the raw core and companion did not start");
            break;
        }
        raw.push_back(rawMs);
    }
    state.counters["ours_ms"] = medianOf(ours);
    state.counters["raw_ms"] = medianOf(raw);
    state.counters["ratio"] = medianOf(raw) > 0 ? medianOf(ours) / medianOf(raw) : 0;
    state.counters["reply_ms"] = medianOf(reply);
    state.counters["rounds"] = double(ours.size());
}
BENCHMARK(BM_StartVpnToPortsAccepting)
    ->ArgName("mode")
    ->Arg(3)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

constexpr qint64 downloadBytes = 256LL * 1024 * 1024;

double download(const QStringList &proxy, quint16 originPort, QString *error) {
    QProcess curl;
    curl.start("curl", QStringList{"-sS", "-o", "/dev/null", "--noproxy", "", "-w", "%{size_download}"} + proxy +
                           QStringList{QString("http://127.0.0.1:%1/bytes/%2").arg(originPort).arg(downloadBytes)});
    curl.waitForFinished(300000);
    *error = QString::fromUtf8(curl.readAllStandardError()).trimmed();
    return curl.readAllStandardOutput().toDouble();
}

/// range 0: 0 = our rendered configuration (SOCKS), 1 = through the companion (HTTP),
/// 2 = v2ray with a bare configuration (SOCKS), the baseline.
void BM_Throughput(benchmark::State &state) {
    World &w = world();
    if (!w.ok) {
        state.SkipWithError("no Trojan node");
        return;
    }
    const int kind = int(state.range(0));
    QProcess raw;
    quint16 port = w.socksPort;
    if (kind == 2) {
        port = freePort();
        raw.start("v2ray", {"-config", writeBareConfig(w, port)});
        waitAccepting(port, 20000);
    } else if (!QCoro::waitFor(w.channel->invokeMethod("startVPN", w.startArgs(3))).value.toBool()) {
        state.SkipWithError("startVPN failed");
        return;
    }
    const QStringList proxy = kind == 1 ? QStringList{"-x", QString("http://127.0.0.1:%1").arg(w.socksPort - 1)}
                                        : QStringList{"--socks5-hostname", QString("127.0.0.1:%1").arg(port)};
    for (auto _ : state) {
        QString error;
        if (download(proxy, w.node->originPort(), &error) != double(downloadBytes)) {
            state.SkipWithError(("download incomplete: " + error).toStdString().c_str());
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * downloadBytes);
    if (kind == 2) {
        raw.terminate();
        raw.waitForFinished(5000);
    } else {
        QCoro::waitFor(w.channel->invokeMethod("stopVPN", {}));
    }
}
BENCHMARK(BM_Throughput)->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);

/// The GNOME proxy mode as the keyfile backend has it on disk (what every program reads).
QByteArray keyfileProxyMode(const World &w) {
    QFile file(w.root.filePath("config/glib-2.0/settings/keyfile"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    bool inSection = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('['))
            inSection = line == "[system/proxy]"; // the keyfile backend drops the "/org/gnome/" root
        else if (inSection && line.startsWith("mode="))
            return line.mid(5);
    }
    return {};
}

/// kill -9 of the core while connected in global mode, until the desktop proxy is handed back
/// (the keyfile says 'none'); counters: until App hears of it, and proof of what happened.
void BM_CoreKilledToSystemProxyHandedBack(benchmark::State &state) {
    World &w = world();
    if (!w.ok) {
        state.SkipWithError("no Trojan node");
        return;
    }
    QList<ChannelEvent> events;
    w.channel->setEventReceiver([&events](const ChannelEvent &event) { events << event; });
    double eventMs = 0;
    int handedBack = 0;
    for (auto _ : state) {
        events.clear();
        const ChannelReply started = QCoro::waitFor(w.channel->invokeMethod("startVPN", w.startArgs(3)));
        QFile pidFile(w.root.filePath("data/tarvixlf.pid"));
        pidFile.open(QIODevice::ReadOnly);
        const qint64 pid = pidFile.readAll().split(' ').value(0).trimmed().toLongLong();
        if (!started.value.toBool() || keyfileProxyMode(w) != "'manual'" || pid <= 0) {
            state.SkipWithError("startVPN failed");
            break;
        }
        QElapsedTimer timer;
        timer.start();
        ::kill(pid_t(pid), SIGKILL);
        while (keyfileProxyMode(w) != "'none'" && timer.elapsed() < 20000)
            QThread::usleep(200);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        while (events.isEmpty() && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        eventMs += double(timer.nsecsElapsed()) / 1e6;
        if (!events.isEmpty() && events.first().details.value("systemProxyHandedBack").toBool() &&
            !isAccepting(w.socksPort - 1))
            ++handedBack;
    }
    w.channel->setEventReceiver({});
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["app_told_ms"] = benchmark::Counter(eventMs / n);
    // Proof: every kill ended with the event, the proxy handed back and the companion stopped.
    state.counters["handed_back"] = benchmark::Counter(handedBack);
}
BENCHMARK(BM_CoreKilledToSystemProxyHandedBack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theWorld.reset();
    return 0;
}
