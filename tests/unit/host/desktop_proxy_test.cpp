// The real proxy_conf_helper against the desktops' real stores: GNOME's settings through a
// keyfile backend and through dconf on a private session bus, KDE's kioslaverc read back with
// kreadconfig5, and KIO's change signal seen by dbus-monitor. Every case runs in a private
// config, data and runtime folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

/// A session bus of our own (dbus-daemon), so dconf and KIO's signal have one to use. The
/// services it starts (dconf-service) inherit `env`: the test's private folders.
class PrivateBus {
public:
    // Starts dbus-daemon in the given environment and reads the bus address it prints on its
    // standard output. It returns false if the daemon does not start, prints nothing within ten
    // seconds, or prints an empty first line. Callers put the address in DBUS_SESSION_BUS_ADDRESS
    // so that later processes use this bus.
    bool start(const QProcessEnvironment &env) {
        m_daemon.setProcessEnvironment(env);
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!m_daemon.waitForStarted(10000) || !m_daemon.waitForReadyRead(10000))
            return false;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return !m_address.isEmpty();
    }
    // Asks the daemon to stop and waits up to five seconds, so a bus started by one test is not
    // left running into the next one.
    ~PrivateBus() {
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

class DesktopProxyTest : public ::testing::Test {
protected:
    // Gives each test its own config, data, runtime and share folders under a temporary root, and
    // an environment that points the helper and the desktop tools at them.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char *dir : {"config", "data", "runtime", "share"})
            QDir().mkpath(root.filePath(dir));
        // Only the owner may read, write or enter the runtime folder, which is the mode expected
        // of a runtime folder used by the bus and dconf.
        QFile::setPermissions(root.filePath("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Starts from the real environment so PATH still finds gsettings, dbus-daemon,
        // kreadconfig5 and dbus-monitor. The entries below then override everything that could
        // reach the user's real settings.
        env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", root.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
        env.insert("XDG_DATA_HOME", root.filePath("share"));
        env.insert("TARVIX_DATA_DIR", root.filePath("data"));
        // With the keyfile backend, GNOME settings live in config/glib-2.0/settings/keyfile, which
        // userKeys reads directly. Tests that need dconf switch the backend themselves.
        env.insert("GSETTINGS_BACKEND", "keyfile");
        // With no session bus, no desktop name and no KDE flag, no test can touch the real
        // session. Tests that need a bus or a KDE session add them back explicitly.
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        env.remove("XDG_CURRENT_DESKTOP");
        env.remove("KDE_FULL_SESSION");
    }

    // Runs the built helper from the folder named at compile time and waits up to a minute.
    // Standard output goes to out only when asked for, and standard error is always kept in
    // lastErrors for failure messages. A crash returns -1, so it never matches an expected status
    // from 0 to 4.
    int helper(const QStringList &args, QString *out = nullptr) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QString(TARVIX_TEST_SERVICE_DIR) + "/proxy_conf_helper", args);
        EXPECT_TRUE(p.waitForFinished(60000));
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        lastErrors = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // Runs a desktop tool in the test environment and returns its trimmed standard output. Its
    // exit status and error output are ignored, so a failed read shows up as an empty or
    // unexpected string.
    QString tool(const QString &program, const QStringList &args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // gsettings prints values in GVariant text form, so strings come back quoted (for example
    // "'manual'"). set likewise takes the quoted form, as in "'proxy.corp'".
    QString get(const QString &schema, const QString &key) { return tool("gsettings", {"get", schema, key}); }
    void set(const QString &schema, const QString &key, const QString &value) {
        tool("gsettings", {"set", schema, key, value});
    }
    /// Every key of the proxy schemas with its value, as the desktop's own tool shows them.
    QString everything() { return tool("gsettings", {"list-recursively", "org.gnome.system.proxy"}); }
    /// The keys the user has set (a reset key leaves the keyfile; a default written back would not).
    QStringList userKeys() {
        // A missing keyfile gives an empty list. Lines are sorted so the order in which keys were
        // written does not matter.
        QFile file(root.filePath("config/glib-2.0/settings/keyfile"));
        QStringList keys;
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (line.contains('='))
                    keys << QString::fromUtf8(line);
        keys.sort();
        return keys;
    }
    QString backupFile() const { return root.filePath("data/desktop-proxy.backup"); }
    void hideGnome() {
        // No schema folder: this system has no GNOME proxy settings at all.
        env.insert("XDG_DATA_DIRS", root.filePath("share"));
    }
    // A missing file reads as empty, the same as an empty file.
    QByteArray read(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Because the function returns void, a failed ASSERT here only leaves this function. The
    // calling test goes on and fails at its own later checks.
    void write(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QTemporaryDir root;
    QProcessEnvironment env;
    QString lastErrors;
};

} // namespace

TEST_F(DesktopProxyTest, VersionIsOneSevenZero) {
    QString out;
    // The version must be exactly "1.7.0" followed by a newline, with nothing else on standard
    // output.
    EXPECT_EQ(helper({"-v"}, &out), 0);
    EXPECT_EQ(out, "1.7.0\n");
}

TEST_F(DesktopProxyTest, GnomeSettingsOfTheUserComeBackExactly) {
    set("org.gnome.system.proxy.http", "host", "'proxy.corp'");
    set("org.gnome.system.proxy.http", "port", "3128");
    set("org.gnome.system.proxy", "ignore-hosts", "['intranet.corp', 'localhost']");
    set("org.gnome.system.proxy", "mode", "'manual'");
    // Snapshots of every proxy key and of the keys the user set, taken before the helper runs. The
    // final checks compare against them.
    const QString before = everything();
    const QStringList beforeKeys = userKeys();

    // The exception "it's" contains a single quote, which gsettings then shows in double quotes.
    // The user's own ignore-hosts list is replaced by the -x list alone.
    ASSERT_EQ(helper({"--mode", "global", "--port", "10793", "--privoxy-port", "10792", "--network-service",
                      "Wi-Fi", "-x", "localhost", "-x", "it's"}),
              0)
        << lastErrors.toStdString();
    EXPECT_EQ(get("org.gnome.system.proxy", "mode"), "'manual'");
    EXPECT_EQ(get("org.gnome.system.proxy.socks", "host"), "'127.0.0.1'");
    EXPECT_EQ(get("org.gnome.system.proxy.socks", "port"), "10793");
    EXPECT_EQ(get("org.gnome.system.proxy.http", "host"), "'127.0.0.1'");
    EXPECT_EQ(get("org.gnome.system.proxy.https", "port"), "10792");
    EXPECT_EQ(get("org.gnome.system.proxy", "ignore-hosts"), "['localhost', \"it's\"]");
    // 0x0077 covers every group and other permission bit in QFile::Permissions, so the result is
    // zero only if the backup is readable by its owner alone.
    EXPECT_EQ(QFileInfo(backupFile()).permissions() & 0x0077, 0) << "the backup is private";

    // Switching off must leave both the displayed values and the set of explicitly stored keys
    // exactly as before, and must delete the backup.
    ASSERT_EQ(helper({"--mode", "off", "-x", "localhost"}), 0) << lastErrors.toStdString();
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(userKeys(), beforeKeys) << "defaults stay defaults, nothing written over them";
    EXPECT_FALSE(QFile::exists(backupFile()));
}

TEST_F(DesktopProxyTest, GnomeKeepsWhatTheUserChangedWhileConnected) {
    set("org.gnome.system.proxy", "ignore-hosts", "['intranet.corp']");
    // The user set only ignore-hosts before connecting. Mode and autoconfig-url are changed while
    // the proxy is on.
    ASSERT_EQ(helper({"--mode", "global", "--port", "10793", "-x", "localhost"}), 0);
    // A second start on another port keeps the first backup: it holds the user's settings.
    ASSERT_EQ(helper({"--mode", "global", "--port", "20000", "-x", "localhost"}), 0);
    set("org.gnome.system.proxy", "mode", "'auto'");
    set("org.gnome.system.proxy", "autoconfig-url", "'http://wpad.corp/wpad.dat'");

    // After switching off, the changes made while connected stay and ignore-hosts comes back from
    // the backup. The socks host and port return to their defaults ('' and 0) because the user
    // never set them.
    ASSERT_EQ(helper({"--mode", "off"}), 0);
    EXPECT_EQ(get("org.gnome.system.proxy", "mode"), "'auto'") << "the user's choice, not ours to clear";
    EXPECT_EQ(get("org.gnome.system.proxy", "autoconfig-url"), "'http://wpad.corp/wpad.dat'");
    EXPECT_EQ(get("org.gnome.system.proxy", "ignore-hosts"), "['intranet.corp']");
    EXPECT_EQ(get("org.gnome.system.proxy.socks", "host"), "''");
    EXPECT_EQ(get("org.gnome.system.proxy.socks", "port"), "0");
}

TEST_F(DesktopProxyTest, OffWithoutABackupChangesOnlyASettingOnOurPort) {
    // A session of an older helper left no backup; "--if-port" (the crash repair at launch)
    // switches off only a setting that still points at our port, and a plain "off" (manual
    // mode) leaves the user's own proxy alone.
    const struct {
        QStringList args;
        QString mode;
    } cases[] = {
        {{"--mode", "off"}, "'manual'"},
        {{"--mode", "off", "--if-port", "20000"}, "'manual'"},
        {{"--mode", "off", "--if-port", "10793"}, "'none'"},
    };
    for (const auto &c : cases) {
        set("org.gnome.system.proxy", "mode", "'manual'");
        set("org.gnome.system.proxy.socks", "host", "'127.0.0.1'");
        set("org.gnome.system.proxy.socks", "port", "10793");
        EXPECT_EQ(helper(c.args), 0) << c.args.join(' ').toStdString();
        EXPECT_EQ(get("org.gnome.system.proxy", "mode"), c.mode) << c.args.join(' ').toStdString();
    }
}

TEST_F(DesktopProxyTest, ACrashedSessionIsHandedBackOnItsPort) {
    set("org.gnome.system.proxy", "mode", "'auto'");
    // The second run stands in for the repair at the next launch after a crash. Because the backup
    // exists, the user's earlier 'auto' returns rather than 'none', and the backup is deleted.
    ASSERT_EQ(helper({"--mode", "global", "--port", "10793"}), 0);
    // The client died here; the next launch repairs by port, and the backup puts back 'auto'.
    ASSERT_EQ(helper({"--mode", "off", "--if-port", "10793"}), 0);
    EXPECT_EQ(get("org.gnome.system.proxy", "mode"), "'auto'");
    EXPECT_FALSE(QFile::exists(backupFile()));
}

TEST_F(DesktopProxyTest, NothingChangesWhenTheBackupCannotBeWritten) {
    // A regular file sits where the data folder is expected, so the backup cannot be written. The
    // helper must then exit with 1 and leave the settings at their defaults ('none' and port 0).
    write(root.filePath("blocked"), "a file where the data folder should be");
    env.insert("TARVIX_DATA_DIR", root.filePath("blocked"));
    EXPECT_EQ(helper({"--mode", "global", "--port", "10793"}), 1);
    EXPECT_TRUE(lastErrors.contains("nothing changed")) << lastErrors.toStdString();
    EXPECT_EQ(get("org.gnome.system.proxy", "mode"), "'none'");
    EXPECT_EQ(get("org.gnome.system.proxy.socks", "port"), "0");
}

TEST_F(DesktopProxyTest, ADamagedBackupIsKeptAside) {
    // The unreadable backup is moved to ".corrupt" byte for byte, and connecting still goes ahead.
    // Switching off afterwards returns the mode to the default 'none'.
    write(backupFile(), "\xff\xfe not a key file\n[[[");
    ASSERT_EQ(helper({"--mode", "global", "--port", "10793"}), 0) << lastErrors.toStdString();
    EXPECT_EQ(read(backupFile() + ".corrupt"), "\xff\xfe not a key file\n[[[");
    EXPECT_EQ(get("org.gnome.system.proxy", "mode"), "'manual'");
    ASSERT_EQ(helper({"--mode", "off"}), 0);
    EXPECT_EQ(get("org.gnome.system.proxy", "mode"), "'none'");
}

TEST_F(DesktopProxyTest, GnomeThroughDconfNeedsASessionBus) {
    // With dconf and no session bus, the helper exits with 4, writes no backup, and prints the
    // SOCKS and HTTP addresses for the user to enter by hand.
    env.insert("GSETTINGS_BACKEND", "dconf");
    QString out;
    EXPECT_EQ(helper({"--mode", "global", "--port", "10793", "--privoxy-port", "10792"}, &out), 4);
    EXPECT_TRUE(out.contains("D-Bus")) << out.toStdString();
    EXPECT_TRUE(out.contains("SOCKS5 127.0.0.1:10793")) << out.toStdString();
    EXPECT_TRUE(out.contains("HTTP 127.0.0.1:10792")) << out.toStdString();
    EXPECT_FALSE(QFile::exists(backupFile()));

    // The bus inherits the test environment, so dconf-service writes to the private config folder.
    // The existence of config/dconf/user then shows the values went through dconf.
    PrivateBus bus;
    ASSERT_TRUE(bus.start(env));
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    set("org.gnome.system.proxy", "mode", "'auto'");
    ASSERT_EQ(helper({"--mode", "global", "--port", "10793"}), 0) << lastErrors.toStdString();
    EXPECT_EQ(get("org.gnome.system.proxy", "mode"), "'manual'");
    EXPECT_EQ(get("org.gnome.system.proxy.socks", "port"), "10793");
    EXPECT_TRUE(QFile::exists(root.filePath("config/dconf/user"))) << "written through dconf";
    ASSERT_EQ(helper({"--mode", "off"}), 0) << lastErrors.toStdString();
    EXPECT_EQ(get("org.gnome.system.proxy", "mode"), "'auto'");
    EXPECT_EQ(get("org.gnome.system.proxy.socks", "port"), "0");
}

TEST_F(DesktopProxyTest, KdeFileKeepsItsModeItsLinkAndEveryOtherByte) {
    // With GNOME's schemas hidden and no desktop name set, the existing kioslaverc is what this
    // test relies on for the helper to act. The real file sits in another folder and
    // config/kioslaverc is a symlink to it, with mode 0640 set on the real file.
    hideGnome();
    QDir().mkpath(root.filePath("dotfiles"));
    const QString real = root.filePath("dotfiles/kioslaverc");
    // Other groups, a blank line, and an escaped "\s" value in a later group must all survive byte
    // for byte once the proxy is switched off.
    const QByteArray before =
        "[Other]\nkeep=1\n\n[Proxy Settings]\nProxyType=2\nProxy Config Script=http://wpad/x.pac\n"
        "httpProxy=http://proxy.corp 3128\nAuthMode=0\n\n[Last]\nz=\\s spaced\n";
    write(real, before);
    ::chmod(QFile::encodeName(real).constData(), 0640);
    ASSERT_TRUE(QFile::link(real, root.filePath("config/kioslaverc")));

    ASSERT_EQ(helper({"--mode", "global", "--port", "10793", "--privoxy-port", "10792", "-x", "localhost",
                      "-x", "10.0.0.0/8"}),
              0)
        << lastErrors.toStdString();
    const auto kread = [&](const QString &key) {
        return tool("kreadconfig5", {"--file", "kioslaverc", "--group", "Proxy Settings", "--key", key});
    };
    EXPECT_EQ(kread("ProxyType"), "1");
    // KDE stores each proxy as a URL and a port separated by a space, and the exceptions as one
    // comma-joined list.
    EXPECT_EQ(kread("socksProxy"), "socks://127.0.0.1 10793");
    EXPECT_EQ(kread("httpsProxy"), "http://127.0.0.1 10792");
    EXPECT_EQ(kread("NoProxyFor"), "localhost,10.0.0.0/8");
    EXPECT_EQ(tool("kreadconfig5", {"--file", "kioslaverc", "--group", "Other", "--key", "keep"}), "1");
    EXPECT_TRUE(QFileInfo(root.filePath("config/kioslaverc")).isSymLink())
        << "the link is followed, not replaced";
    // st_mode & 07777 keeps only the permission bits, so the check compares just the 0640 set
    // above.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the file keeps its mode";

    ASSERT_EQ(helper({"--mode", "off"}), 0) << lastErrors.toStdString();
    // Switching off must restore the exact original bytes through the link, and the link itself
    // must still be there.
    EXPECT_EQ(read(real), before);
    EXPECT_TRUE(QFileInfo(root.filePath("config/kioslaverc")).isSymLink());
}

TEST_F(DesktopProxyTest, KdeSessionWithoutAFileGetsOneAndTheChangeIsAnnounced) {
    hideGnome();
    env.insert("XDG_CURRENT_DESKTOP", "KDE");
    PrivateBus bus;
    ASSERT_TRUE(bus.start(env));
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    // dbus-monitor listens only for KIO scheduler signals. Its first output shows it is connected,
    // and waiting for it before the helper runs keeps the signal from being missed.
    QProcess monitor;
    monitor.setProcessEnvironment(env);
    monitor.start("dbus-monitor",
                  {"--address", bus.address(), "type='signal',interface='org.kde.KIO.Scheduler'"});
    ASSERT_TRUE(monitor.waitForStarted(10000));
    ASSERT_TRUE(monitor.waitForReadyRead(10000)) << "dbus-monitor is listening";

    ASSERT_EQ(helper({"--mode", "global", "--port", "10793"}), 0) << lastErrors.toStdString();
    EXPECT_EQ(
        tool("kreadconfig5", {"--file", "kioslaverc", "--group", "Proxy Settings", "--key", "ProxyType"}),
        "1");
    QByteArray seen;
    // Polls up to 50 times at 200 ms each, which is about ten seconds, and stops as soon as the
    // reparse signal has been seen.
    for (int i = 0; i < 50 && !seen.contains("reparseSlaveConfiguration"); ++i) {
        monitor.waitForReadyRead(200);
        seen += monitor.readAll();
    }
    EXPECT_TRUE(seen.contains("member=reparseSlaveConfiguration")) << seen.toStdString();
    EXPECT_TRUE(seen.contains("path=/KIO/Scheduler")) << seen.toStdString();
    monitor.kill();
    monitor.waitForFinished(5000);

    // Here the helper created the file itself, so switching off removes its proxy keys: ProxyType
    // reads back empty and no socksProxy line remains.
    ASSERT_EQ(helper({"--mode", "off"}), 0);
    EXPECT_EQ(
        tool("kreadconfig5", {"--file", "kioslaverc", "--group", "Proxy Settings", "--key", "ProxyType"}),
        "");
    EXPECT_FALSE(read(root.filePath("config/kioslaverc")).contains("socksProxy"));
}

TEST_F(DesktopProxyTest, WithoutADesktopItSaysSoAndBadArgumentsAreRefused) {
    hideGnome();
    QString out;
    // With no desktop found, both global and off exit with 3. Global prints the SOCKS address to
    // set by hand, and off prints a fixed notice.
    EXPECT_EQ(helper({"--mode", "global", "--port", "10793"}, &out), 3);
    EXPECT_TRUE(out.contains("SOCKS5 127.0.0.1:10793")) << out.toStdString();
    EXPECT_EQ(helper({"--mode", "off"}, &out), 3);
    EXPECT_TRUE(out.contains("系统代理未改动")) << out.toStdString();

    // Each of these exits with 2: an unknown mode, port 0, a missing port, -x with no value, an
    // exception containing a newline or a comma, and port 99999, which is above 65535.
    const QStringList bad[] = {
        {"--mode", "sideways"},
        {"--mode", "global", "--port", "0"},
        {"--mode", "global"},
        {"--mode", "global", "--port", "10793", "-x"},
        {"--mode", "global", "--port", "10793", "-x", "a\nb"},
        {"--mode", "global", "--port", "10793", "-x", "a,b"},
        {"--mode", "global", "--port", "99999"},
    };
    for (const QStringList &args : bad)
        EXPECT_EQ(helper(args), 2) << args.join(' ').toStdString();
}
