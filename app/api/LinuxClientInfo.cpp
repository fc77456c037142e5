/*
 * Builds the Linux client's device id and user-agent text. The pure ClientIdentity helpers shape
 * each field, and the readers take their facts from files under a root folder, so a test can point
 * them at a fake tree. LinuxClientInfo asks the platform services first and falls back to those
 * readers: the machine id comes from the device-id service or the files, device facts from the
 * device-info service or os-release and meminfo, and the network type falls back to the default
 * route only when connectivity reports `other`.
 */
#include "api/LinuxClientInfo.h"

#include "common/Tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTextStream>
#include <QThread>

namespace {

// An unopenable file gives empty text, so callers treat a missing file and an empty one alike; at
// most 64 KiB is read.
QString readText(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(64 * 1024));
}

// Every trailing slash of the root is dropped before the absolute path is appended: "/" +
// "/etc/os-release" gives "/etc/os-release", and "/tmp/fake/" + "/etc/x" gives "/tmp/fake/etc/x".
QString joinPath(const QString &root, const QString &path) {
    QString r = root;
    while (r.endsWith(QLatin1Char('/')))
        r.chop(1);
    return r + path;
}

// Removes characters of category Other_Control (newline, tab, NUL and the like), then trims
// whitespace at both ends.
QString stripControl(QString text) {
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return text.trimmed();
}

} // namespace

namespace ClientIdentity {

QString macosOsVersion(const QString &releaseText) {
    QString v = releaseText;
    // "Version 13.4 (Build 22F66)" loses "Version " to become "13.4 (Build 22F66)", then " (Build
    // " becomes "(", giving "13.4(22F66)"; text of another shape changes only where these pieces
    // match.
    v.remove(QStringLiteral("Version "));
    v.replace(QStringLiteral(" (Build "), QStringLiteral("("));
    return v;
}

QString linuxOsVersion(const QString &versionId, const QString &kernelRelease) {
    // Only the first space-separated word is kept, so "12 (bookworm)" gives "12"; only an empty
    // kernel release drops the brackets.
    const QString version = versionId.trimmed().section(QLatin1Char(' '), 0, 0);
    const QString kernel = kernelRelease.trimmed();
    if (kernel.isEmpty())
        return version;
    return version + QLatin1Char('(') + kernel + QLatin1Char(')');
}

qint64 memoryGiB(qint64 bytes) {
    // Negative sizes count as 0, and each division rounds down: 3221225471 bytes, just under 3
    // GiB, gives 2.
    return std::max<qint64>(bytes, 0) / 1024 / 1024 / 1024;
}

QString details(const QString &userName, int processorCount, qint64 memoryBytes) {
    // Base64 keeps commas and control characters of the user name out of the field: user "ann"
    // with 8 processors and 16 GiB gives "YW5u,8,16".
    return QString::fromLatin1(userName.toUtf8().toBase64()) + QLatin1Char(',') + QString::number(processorCount) +
           QLatin1Char(',') + QString::number(memoryGiB(memoryBytes));
}

QString pixelRatioText(double ratio) {
    // The shortest round-trip text of 2 is "2", which has no '.', so ".0" is added to give "2.0";
    // exponent forms, "nan" and "inf" are left as they are.
    QString text = QString::number(ratio, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

// `other`, and any value not listed, falls out of the switch to "other".
QString networkName(Connectivity::Type type) {
    switch (type) {
    case Connectivity::Type::none:
        return QStringLiteral("none");
    case Connectivity::Type::wifi:
        return QStringLiteral("wifi");
    case Connectivity::Type::ethernet:
        return QStringLiteral("ethernet");
    case Connectivity::Type::mobile:
        return QStringLiteral("mobile");
    case Connectivity::Type::other:
        break;
    }
    return QStringLiteral("other");
}

QString userAgent(const QString &platformTag, const QString &osVersion, const QString &model,
                  const QString &appVersion, const QString &detailsText, const QString &pixelRatio,
                  const QString &network) {
    // Every field is stripped of control characters first; the multi-argument arg fills %1 to %7
    // in one pass, so a '%' inside a field is not substituted again.
    return QStringLiteral("APP_%1_%2/%3 (%4; %5; Scale/%6; Net/%7)")
        .arg(stripControl(platformTag), stripControl(osVersion), stripControl(model), stripControl(appVersion),
             stripControl(detailsText), stripControl(pixelRatio), stripControl(network));
}

QString deviceId(const QString &machineId, const QString &placeholderPrefix, qint64 globalInitTime) {
    const QString id = machineId.trimmed();
    // A blank id hashes the prefix followed by the init time instead, for example "LINUX_DID_" +
    // "0" when no init time is known.
    if (id.isEmpty())
        return Tools::strToMd5(placeholderPrefix + QString::number(globalInitTime));
    return Tools::strToMd5(id);
}

QString readMachineId(const QString &root) {
    // The first file with a non-empty id wins, so /etc/machine-id takes precedence over the D-Bus
    // copy.
    for (const char *path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        const QString id = readText(joinPath(root, QString::fromLatin1(path))).trimmed();
        if (!id.isEmpty())
            return id;
    }
    return {};
}

DeviceInfoData readDeviceInfo(const QString &root) {
    DeviceInfoData info;
    const QString osRelease = readText(joinPath(root, QStringLiteral("/etc/os-release")));
    for (const QString &line : osRelease.split(QLatin1Char('\n'))) {
        const int eq = line.indexOf(QLatin1Char('='));
        // Lines without '=', or starting with '=', are skipped; a key that appears again
        // overwrites the earlier value.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // A value starting with a quote loses its first and last character, whatever the last one
        // is; escapes inside are kept.
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))))
            value = value.mid(1, value.size() - 2);
        if (key == QLatin1String("NAME"))
            info.osName = value;
        else if (key == QLatin1String("VERSION_ID"))
            info.osVersion = value;
    }
    info.kernelRelease = readText(joinPath(root, QStringLiteral("/proc/sys/kernel/osrelease"))).trimmed();
    // The running system's kernel version is used only with the real root, so a test tree never
    // picks up the host's kernel.
    if (info.kernelRelease.isEmpty() && root == QLatin1String("/"))
        info.kernelRelease = QSysInfo::kernelVersion();
    info.model = readText(joinPath(root, QStringLiteral("/sys/class/dmi/id/product_name"))).trimmed();
    const QString meminfo = readText(joinPath(root, QStringLiteral("/proc/meminfo")));
    for (const QString &line : meminfo.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("MemTotal:"))) {
            // "MemTotal:   16318208 kB" splits into "MemTotal:", "16318208" and "kB"; the kB
            // figure times 1024 gives bytes, and a non-numeric figure gives 0.
            const QStringList parts = line.simplified().split(QLatin1Char(' '));
            if (parts.size() >= 2)
                info.memoryBytes = parts.at(1).toLongLong() * 1024;
            break;
        }
    }
    // The processor count and user name describe the running process, not the root tree.
    info.processorCount = QThread::idealThreadCount();
    info.userName = qEnvironmentVariable("USER");
    return info;
}

Connectivity::Type sysClassNetType(const QString &root) {
    // The default route's interface: destination 00000000 in /proc/net/route.
    const QString routes = readText(joinPath(root, QStringLiteral("/proc/net/route")));
    if (routes.isEmpty())
        return Connectivity::Type::other;
    QString iface;
    // The header line is skipped; field 1 is the destination in hex, and the first all-zero
    // destination gives the default route's interface.
    for (const QString &line : routes.split(QLatin1Char('\n')).mid(1)) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() >= 2 && f.at(1) == QLatin1String("00000000")) {
            iface = f.at(0);
            break;
        }
    }
    // Without a default route the answer is `none`; a name containing '/' or starting with '.' is
    // also `none`, so the joined path stays one entry under /sys/class/net.
    if (iface.isEmpty() || iface.contains(QLatin1Char('/')) || iface.startsWith(QLatin1Char('.')))
        return Connectivity::Type::none;
    const QString dir = joinPath(root, QStringLiteral("/sys/class/net/") + iface);
    // Any other default-route interface counts as ethernet, even when its folder does not exist.
    if (QFileInfo::exists(dir + QStringLiteral("/wireless")) || QFileInfo::exists(dir + QStringLiteral("/phy80211")))
        return Connectivity::Type::wifi;
    return Connectivity::Type::ethernet;
}

} // namespace ClientIdentity

LinuxClientInfo::LinuxClientInfo(Platform platform, Options options)
    : m_platform(platform)
    , m_options(std::move(options)) {}

QCoro::Task<QString> LinuxClientInfo::getDeviceId() {
    QString machineId = m_platform.deviceId ? m_platform.deviceId->machineId() : QString();
    // A blank id from the service falls back to the files.
    if (machineId.trimmed().isEmpty())
        machineId = ClientIdentity::readMachineId(m_options.root);
    // Without the callback the init time is 0.
    const qint64 initTime = m_options.globalInitTime ? m_options.globalInitTime() : 0;
    co_return ClientIdentity::deviceId(machineId, QStringLiteral("LINUX_DID_"), initTime);
}

QCoro::Task<QString> LinuxClientInfo::getUserAgent(QString appVersion) {
    const DeviceInfoData info =
        m_platform.deviceInfo ? m_platform.deviceInfo->read() : ClientIdentity::readDeviceInfo(m_options.root);
    Connectivity::Type net = m_platform.connectivity ? m_platform.connectivity->type() : Connectivity::Type::other;
    // The route table is consulted only when connectivity gives `other`, and its result is used
    // only when it is not `other` as well.
    if (net == Connectivity::Type::other) {
        const Connectivity::Type fromSys = ClientIdentity::sysClassNetType(m_options.root);
        if (fromSys != Connectivity::Type::other)
            net = fromSys;
    }
    // Without a screen the ratio is 1.0, which becomes "1.0".
    const double ratio = m_platform.screen ? m_platform.screen->devicePixelRatio() : 1.0;
    co_return ClientIdentity::userAgent(QStringLiteral("LINUX"),
                                        ClientIdentity::linuxOsVersion(info.osVersion, info.kernelRelease), info.model,
                                        appVersion, ClientIdentity::details(qEnvironmentVariable("USER"),
                                                                            info.processorCount, info.memoryBytes),
                                        QString(ClientIdentity::pixelRatioText(ratio)), ClientIdentity::networkName(net));
}
