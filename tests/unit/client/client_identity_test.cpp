/*
 * Checks how the client builds its identity, in three layers. First come the formatting rules for
 * OS version, memory, details, pixel ratio, network name, user agent and device id. Then the
 * readers that take machine id, OS release, model, memory and network type from files under a
 * given root. Last, LinuxClientInfo wired through ClientWorld. The readers take a root path, so
 * each test builds its own tree in a temporary directory with writeFile. Coroutine results are
 * read synchronously through await.
 */
#include "unit/client/ClientWorld.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace ClientIdentity;

namespace {

// Blocks until the QCoro task finishes and returns its value, so tests can compare coroutine
// results directly.
template <class T> T await(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

// Creates the parent directories first, so a path such as /sys/class/net/wlp2s0/wireless/.keep can
// be written into an empty root. The ASSERT only ends this helper, not the calling test.
void writeFile(const QString &root, const QString &path, const QByteArray &content) {
    QDir().mkpath(QFileInfo(root + path).absolutePath());
    QFile file(root + path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

TEST(ClientIdentityRules, MacosOsVersion) {
    // The build number moves into parentheses after the version; text without the "Version …
    // (Build …)" shape comes back unchanged, as the "14.0" row shows.
    EXPECT_EQ(macosOsVersion("Version 13.4 (Build 22F66)"), "13.4(22F66)");
    EXPECT_EQ(macosOsVersion("Version 10.15.7 (Build 19H2026)"), "10.15.7(19H2026)");
    EXPECT_EQ(macosOsVersion("14.0"), "14.0");
}

TEST(ClientIdentityRules, LinuxOsVersion) {
    EXPECT_EQ(linuxOsVersion("12", "6.1.0-18-amd64"), "12(6.1.0-18-amd64)");
    // Only the first word of the release is kept, so "12 (bookworm)" gives the same result as
    // "12". An empty kernel drops the parentheses, while an empty release keeps them.
    EXPECT_EQ(linuxOsVersion("12 (bookworm)", "6.1.0-18-amd64"), "12(6.1.0-18-amd64)");
    EXPECT_EQ(linuxOsVersion("", "6.1.0"), "(6.1.0)");
    EXPECT_EQ(linuxOsVersion("12", ""), "12");
}

TEST(ClientIdentityRules, MemoryAndDetails) {
    const struct {
        qint64 bytes;
        qint64 gib;
    } rows[] = {{17'179'869'183, 15}, {17'179'869'184, 16}, {1'073'741'823, 0}, {0, 0}, {-5, 0}};
    for (const auto &row : rows)
        EXPECT_EQ(memoryGiB(row.bytes), row.gib) << row.bytes;
    EXPECT_EQ(details("alice", 8, qint64(16) << 30), "YWxpY2U=,8,16");
    EXPECT_EQ(details("", 2, 0), ",2,0");
    EXPECT_EQ(details("张三", 4, qint64(8) << 30), QString::fromLatin1(QString("张三").toUtf8().toBase64()) + ",4,8");
}

TEST(ClientIdentityRules, PixelRatioAndNetwork) {
    // Whole ratios keep one decimal ("2.0"), while fractional ones keep their digits without
    // padding ("1.25", "1.5").
    EXPECT_EQ(pixelRatioText(2.0), "2.0");
    EXPECT_EQ(pixelRatioText(1.0), "1.0");
    EXPECT_EQ(pixelRatioText(1.25), "1.25");
    EXPECT_EQ(pixelRatioText(1.5), "1.5");
    EXPECT_EQ(networkName(Connectivity::Type::wifi), "wifi");
    EXPECT_EQ(networkName(Connectivity::Type::ethernet), "ethernet");
    EXPECT_EQ(networkName(Connectivity::Type::none), "none");
}

TEST(ClientIdentityRules, UserAgentFormatDropsControlCharacters) {
    EXPECT_EQ(userAgent("LINUX", "12(6.1.0)", "Model X", "1.0.0", "YQ==,2,8", "1.0", "wifi"),
              "APP_LINUX_12(6.1.0)/Model X (1.0.0; YQ==,2,8; Scale/1.0; Net/wifi)");
    // The CR and LF inside the model are removed, so the text after them stays inside the model
    // field instead of starting a new line.
    EXPECT_EQ(userAgent("LINUX", "12", "Evil\r\nX-Injected: 1", "1.0", "d", "1.0", "none"),
              "APP_LINUX_12/EvilX-Injected: 1 (1.0; d; Scale/1.0; Net/none)");
}

TEST(ClientIdentityRules, DeviceIdHashesMachineIdOrFallsBack) {
    // A usable machine id is hashed as it is. A whitespace-only id falls back to hashing the
    // prefix joined with the number, and the 32-character size is that of a hex MD5.
    EXPECT_EQ(deviceId("abc", "LINUX_DID_", 5), Tools::strToMd5("abc"));
    EXPECT_EQ(deviceId(" \n", "LINUX_DID_", 1700000000123), Tools::strToMd5("LINUX_DID_1700000000123"));
    EXPECT_EQ(deviceId("", "LINUX_DID_", 0).size(), 32);
}

TEST(ClientIdentityFiles, ReadsMachineIdOsReleaseDmiMemoryAndRoute) {
    QTemporaryDir dir;
    const QString root = dir.path();
    // An empty root has neither file and gives the empty string. Each read strips the trailing
    // newline.
    EXPECT_EQ(readMachineId(root), "");
    writeFile(root, "/var/lib/dbus/machine-id", "dbus-id\n");
    EXPECT_EQ(readMachineId(root), "dbus-id");
    // Once both files exist, /etc/machine-id wins over the D-Bus copy.
    writeFile(root, "/etc/machine-id", "etc-id\n");
    EXPECT_EQ(readMachineId(root), "etc-id");

    writeFile(root, "/etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
                                       "VERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\n");
    writeFile(root, "/proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
    writeFile(root, "/sys/class/dmi/id/product_name", "Standard PC (Q35 + ICH9, 2009)\n");
    writeFile(root, "/proc/meminfo", "MemTotal:       16384000 kB\nMemFree: 1 kB\n");
    const DeviceInfoData info = readDeviceInfo(root);
    // osName comes from NAME rather than PRETTY_NAME, and osVersion from VERSION_ID, without the
    // "(bookworm)" of VERSION.
    EXPECT_EQ(info.osName, "Debian GNU/Linux");
    EXPECT_EQ(info.osVersion, "12");
    EXPECT_EQ(info.kernelRelease, "6.1.0-18-amd64");
    EXPECT_EQ(info.model, "Standard PC (Q35 + ICH9, 2009)");
    // MemTotal is given in kB and read as kB × 1024 bytes; MemFree is ignored.
    EXPECT_EQ(info.memoryBytes, qint64(16384000) * 1024);
    EXPECT_GE(info.processorCount, 1);

    // Without /proc/net/route the type cannot be told and reads as other, not none.
    EXPECT_EQ(sysClassNetType(root), Connectivity::Type::other); // nothing to read
    const QByteArray header = "Iface\tDestination\tGateway\tFlags\n";
    writeFile(root, "/proc/net/route", header + "eth0\t0010A8C0\t00000000\t0001\n");
    // The only route has a non-zero Destination, so there is no default route and the type is
    // none.
    EXPECT_EQ(sysClassNetType(root), Connectivity::Type::none);
    writeFile(root, "/proc/net/route", header + "wlp2s0\t00000000\t0100A8C0\t0003\n");
    writeFile(root, "/sys/class/net/wlp2s0/wireless/.keep", "");
    // The default-route interface is wireless when /sys/class/net/<iface>/wireless exists, which
    // the .keep file creates.
    EXPECT_EQ(sysClassNetType(root), Connectivity::Type::wifi);
    writeFile(root, "/proc/net/route", header + "enp3s0\t00000000\t0100A8C0\t0003\n");
    // The default-route interface has no wireless directory under this root, so it counts as
    // ethernet.
    EXPECT_EQ(sysClassNetType(root), Connectivity::Type::ethernet);
}

TEST(LinuxClientInfoTest, UserAgentFromPlatformServices) {
    ClientWorld c;
    // USER feeds the first part of details, so it is saved here and put back at the end. EXPECT
    // failures do not return early, so the restore always runs.
    const QByteArray savedUser = qgetenv("USER");
    qputenv("USER", "alice");
    c.world.deviceInfo.data = {"Debian GNU/Linux", "12 (bookworm)", "6.1.0-18-amd64", "ThinkPad X1", "ignored", 8,
                               qint64(16) << 30};
    c.world.screen.ratio = 2.0;
    c.world.connectivity.value = Connectivity::Type::wifi;
    // The version "12 (bookworm)" is cut to "12", and memory of 16 << 30 bytes reads as 16.
    EXPECT_EQ(await(c.info.getUserAgent("1.2.3")),
              "APP_LINUX_12(6.1.0-18-amd64)/ThinkPad X1 (1.2.3; YWxpY2U=,8,16; Scale/2.0; Net/wifi)");
    c.world.connectivity.value = Connectivity::Type::none;
    EXPECT_TRUE(await(c.info.getUserAgent("1.2.3")).endsWith("Net/none)"));
    qputenv("USER", savedUser);
}

TEST(LinuxClientInfoTest, DeviceIdStableAndPlaceholderWithoutMachineId) {
    ClientWorld c;
    const QString first = await(c.info.getDeviceId());
    // The id from the fake device-id service is hashed, and a second call returns the same value.
    EXPECT_EQ(first, Tools::strToMd5(c.world.deviceId.id));
    EXPECT_EQ(await(c.info.getDeviceId()), first);

    c.world.deviceId.id.clear(); // and the empty file-system root has no machine-id either
    c.world.settings->setSystem("globalInitTime", qint64(1700000000123));
    // With no id from the service or the file system, the fallback hashes "LINUX_DID_" plus
    // globalInitTime. ClientWorld's Options lambda reads that value from the system settings.
    EXPECT_EQ(await(c.info.getDeviceId()), Tools::strToMd5("LINUX_DID_1700000000123"));

    writeFile(c.root.path(), "/etc/machine-id", "from-file\n");
    // The file written after the earlier calls is picked up, so the id is read again on each call
    // rather than kept from the first.
    EXPECT_EQ(await(c.info.getDeviceId()), Tools::strToMd5("from-file"));
}

TEST(LinuxClientInfoTest, ThisMachine) {
    // Not an assertion about the machine: prints the identity this machine produces.
    LinuxClientInfo info(Platform{}, LinuxClientInfo::Options{});
    const QString id = await(info.getDeviceId());
    const QString agent = await(info.getUserAgent("1.0.0"));
    EXPECT_EQ(id.size(), 32);
    EXPECT_TRUE(agent.startsWith("APP_LINUX_"));
    std::printf("device id: %s\nuser agent: %s\n", qPrintable(id), qPrintable(agent));
}
