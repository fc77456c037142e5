/*
 * Implements the Linux desktop services: clipboard text, opening and probing addresses through the
 * xdg tools, device facts, a machine id, the connectivity type, the screen's pixel ratio and the
 * build's version. The two address methods are coroutines. Each starts a QProcess with its
 * standard streams closed or discarded and awaits it with a time limit. Device facts come from
 * small system files read through `readSmall`. An empty read there means "fall back", to QSysInfo
 * or to another source.
 */
#include "host/QtSystemServices.h"

#include "build_config.h"

#include <QClipboard>
#include <QCoro/QCoroProcess>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkInformation>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <QThread>
#include <QUrl>
#include <QWindow>
#include <memory>

void QtClipboard::setText(const QString &text) {
    QGuiApplication::clipboard()->setText(text);
}

QCoro::Task<bool> QtUrlOpener::canOpen(QString url) {
    const QString scheme = QUrl(url).scheme().toLower();
    static const QRegularExpression valid(QStringLiteral("^[a-z][a-z0-9+.-]*$"));
    if (!valid.match(scheme).hasMatch())
        co_return false;
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Built before the first suspension: g++ 12 cannot take string literals into co_await.
    const QString program = QString::fromLatin1("xdg-mime");
    const QStringList arguments{QString::fromLatin1("query"), QString::fromLatin1("default"),
                                QString::fromLatin1("x-scheme-handler/") + scheme};
    auto coProcess = qCoro(process);
    auto started = coProcess.start(program, arguments);
    if (!co_await started)
        co_return false;
    auto finished = coProcess.waitForFinished(std::chrono::seconds(10));
    co_await finished;
    co_return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
        !process.readAllStandardOutput().trimmed().isEmpty();
}

QCoro::Task<bool> QtUrlOpener::open(QString url) {
    // Only an address with a scheme reaches the opener: nothing it is given can read as an option.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    if (!scheme.match(url).hasMatch() || !QUrl(url, QUrl::StrictMode).isValid())
        co_return false;
    auto process = std::make_unique<QProcess>();
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const QString program = QString::fromLatin1("xdg-open");
    const QStringList arguments{url};
    auto coProcess = qCoro(process.get());
    auto started = coProcess.start(program, arguments);
    if (!co_await started)
        co_return false;
    // Waits up to `answerWaitMs`. An opener that exits in that time is judged by its exit status.
    auto finished = coProcess.waitForFinished(std::chrono::milliseconds(answerWaitMs));
    co_await finished;
    // Destroying a running QProcess would end it, so ownership is released. The process deletes
    // itself when it finishes, and the call counts as a success.
    if (process->state() != QProcess::NotRunning) {
        // Still running the handler: it goes when it ends.
        QProcess *running = process.release();
        QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
        co_return true;
    }
    co_return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

namespace {

// Takes the first line that begins with "KEY=". "NAME" does not match "PRETTY_NAME=", and
// "VERSION" does not match "VERSION_ID=". A value starting with a quote loses its first and last
// characters: VERSION="22.04 LTS" gives 22.04 LTS.
QString osReleaseField(const QString &text, const QString &key) {
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.startsWith(key + QLatin1Char('=')))
            continue;
        QString value = line.mid(key.size() + 1).trimmed();
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

// Reads at most 64 KiB. A file that cannot be opened gives an empty string.
QString readSmall(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(1 << 16));
}

} // namespace

DeviceInfoData LinuxDeviceInfo::read() const {
    DeviceInfoData data;
    const QString osRelease = readSmall(QStringLiteral("/etc/os-release"));
    data.osName = osReleaseField(osRelease, QStringLiteral("NAME"));
    data.osVersion = osReleaseField(osRelease, QStringLiteral("VERSION"));
    if (data.osName.isEmpty())
        data.osName = QSysInfo::productType();
    if (data.osVersion.isEmpty())
        data.osVersion = QSysInfo::productVersion();
    data.kernelRelease = QSysInfo::kernelVersion();
    data.model = readSmall(QStringLiteral("/sys/class/dmi/id/product_name")).trimmed();
    if (data.model.isEmpty())
        data.model = QSysInfo::currentCpuArchitecture();
    data.userName = qEnvironmentVariable("USER");
    data.processorCount = QThread::idealThreadCount();
    // MemTotal is in kB. For example, 16384000 kB becomes 16777216000 bytes. Without a match,
    // `memoryBytes` keeps its default.
    static const QRegularExpression memTotal(QStringLiteral("MemTotal:\\s+(\\d+)\\s*kB"));
    const QRegularExpressionMatch m = memTotal.match(readSmall(QStringLiteral("/proc/meminfo")));
    if (m.hasMatch())
        data.memoryBytes = m.captured(1).toLongLong() * 1024;
    return data;
}

// Tries both machine-id files in order, then the Qt id, so an empty file never wins.
QString LinuxDeviceId::machineId() const {
    for (const QString &path : {QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")}) {
        const QString id = readSmall(path).trimmed();
        if (!id.isEmpty())
            return id;
    }
    return QString::fromLatin1(QSysInfo::machineUniqueId());
}

// When no backend loads, `m_info` stays null and `type()` always reads the routing table.
LinuxConnectivity::LinuxConnectivity() {
    if (QNetworkInformation::loadDefaultBackend())
        m_info = QNetworkInformation::instance();
}

// Bluetooth maps to `other`. An unknown medium falls through to the routing table.
Connectivity::Type LinuxConnectivity::type() const {
    if (m_info) {
        switch (m_info->transportMedium()) {
        case QNetworkInformation::TransportMedium::WiFi:
            return Type::wifi;
        case QNetworkInformation::TransportMedium::Ethernet:
            return Type::ethernet;
        case QNetworkInformation::TransportMedium::Cellular:
            return Type::mobile;
        case QNetworkInformation::TransportMedium::Bluetooth:
            return Type::other;
        case QNetworkInformation::TransportMedium::Unknown:
            break;
        }
    }
    return fromSysfs(QStringLiteral("/proc/net/route"), QStringLiteral("/sys/class/net"));
}

// Skips the header line. The first default route wins. Names containing '/' or starting with '.'
// are skipped so they cannot form another path under `netDir`. Example: "wlan0 00000000 …" with
// wlan0/wireless present gives wifi. No default route gives none.
Connectivity::Type LinuxConnectivity::fromSysfs(const QString &routeFile, const QString &netDir) {
    // The interface of the default route (destination 00000000) carries the traffic.
    const QStringList lines = readSmall(routeFile).split(QLatin1Char('\n'));
    for (const QString &line : lines.mid(1)) {
        const QStringList fields = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (fields.size() < 2 || fields[1] != QLatin1String("00000000"))
            continue;
        const QString iface = fields[0];
        if (iface.contains(QLatin1Char('/')) || iface.startsWith(QLatin1Char('.')))
            continue;
        if (QFileInfo(netDir + '/' + iface + QStringLiteral("/wireless")).exists())
            return Type::wifi;
        if (iface.startsWith(QLatin1String("ww")))
            return Type::mobile;
        return Type::ethernet;
    }
    return Type::none;
}

// Uses the window's own screen, then the primary screen, then 1.0 when neither exists.
double QtScreenInfo::devicePixelRatio() const {
    if (m_window && m_window->screen())
        return m_window->screen()->devicePixelRatio();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->devicePixelRatio();
    return 1.0;
}

QString QtPackageInfo::version() const {
    return QString::fromLatin1(BuildConfig::appVersion);
}

QString QtPackageInfo::buildNumber() const {
    return QString::number(BuildConfig::appBuildNumber);
}
