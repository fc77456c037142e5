// Start at login: the entry in the autostart folder, what the desktops do to it, and the Exec line
// it carries.
#include "host/LinuxAutostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The application id names the entry file and fills its Icon key.
const QString appId = QStringLiteral("net.pomarel.Pomarel");

QString readAll(const QString &path) {
    QFile file(path);
    // Returns an empty string when the file cannot be opened, as for a removed entry.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeFile(const QString &path, const QString &text) {
    // Creates missing parent folders first. The ASSERT inside returns only from this helper, not
    // from the calling test.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

/// Points one XDG variable at a folder of the test, and back when done.
struct ScopedEnv {
    // Members initialize in declaration order, so the old value, and whether it existed, are read
    // before qputenv replaces it.
    ScopedEnv(const char *name, const QString &value)
        : m_name(name)
        , m_old(qgetenv(name))
        , m_had(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value.toUtf8());
    }
    // Restores the earlier value, or unsets a variable that had none, so later tests see the
    // environment as it was.
    ~ScopedEnv() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};

} // namespace

TEST(LinuxAutostart, OnWritesTheEntryOffRemovesItAndThePresenceIsTheState) {
    QTemporaryDir config;
    const ScopedEnv home("XDG_CONFIG_HOME", config.path());
    LinuxAutostart autostart(appId, QStringLiteral("tarvix"));
    const QString entry = config.filePath("autostart/net.pomarel.Pomarel.desktop");
    // With only XDG_CONFIG_HOME set, the entry is autostart/<application id>.desktop beneath it.
    EXPECT_EQ(autostart.entryPath(), entry);
    EXPECT_FALSE(autostart.isEnabled());

    ASSERT_TRUE(autostart.setEnabled(true));
    EXPECT_TRUE(autostart.isEnabled());
    const QString text = readAll(entry);
    // The given command gets --minimized appended, Type is Application and Icon is the application
    // id.
    EXPECT_EQ(LinuxAutostart::entryValue(text, "Exec"), "tarvix --minimized");
    EXPECT_EQ(LinuxAutostart::entryValue(text, "Type"), "Application");
    EXPECT_EQ(LinuxAutostart::entryValue(text, "Icon"), appId);
    ASSERT_TRUE(autostart.setEnabled(true)) << "writing it again is fine";

    // Turning off deletes the file, and the enabled state is read back from its presence. Deleting
    // an absent entry still succeeds.
    ASSERT_TRUE(autostart.setEnabled(false));
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(autostart.isEnabled());
    EXPECT_TRUE(autostart.setEnabled(false)) << "removing an absent entry is no failure";
}

// A run with a configuration folder of its own (the demo) keeps its entry there: nothing reaches
// the user's autostart folder.
TEST(LinuxAutostart, AProgramWithItsOwnConfigFolderKeepsTheEntryThere) {
    QTemporaryDir user;
    QTemporaryDir own;
    const ScopedEnv home("XDG_CONFIG_HOME", user.path());
    // TARVIX_CONFIG_DIR wins over XDG_CONFIG_HOME, and the user's folder must stay empty, hidden
    // entries included.
    const ScopedEnv config("TARVIX_CONFIG_DIR", own.path());
    LinuxAutostart autostart(appId, QStringLiteral("tarvix"));
    ASSERT_TRUE(autostart.setEnabled(true));
    EXPECT_TRUE(QFileInfo::exists(own.filePath("autostart/net.pomarel.Pomarel.desktop")));
    EXPECT_TRUE(QDir(user.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_TRUE(autostart.isEnabled());
    ASSERT_TRUE(autostart.setEnabled(false));
    EXPECT_FALSE(autostart.isEnabled());
}

TEST(LinuxAutostart, AnEntryTheUserRemovedOrTheDesktopSwitchedOffReadsAsOff) {
    QTemporaryDir config;
    // A third argument names the configuration folder directly, so no environment variable is
    // needed.
    LinuxAutostart autostart(appId, QStringLiteral("tarvix"), config.path());
    const struct {
        const char *what;
        QString text; // empty: the file is removed
        bool enabled;
    } cases[] = {
        {"removed by the user", {}, false},
        {"switched off (Hidden)", "[Desktop Entry]\nType=Application\nExec=tarvix --minimized\nHidden=true\n",
         false},
        {"switched off (GNOME)", "[Desktop Entry]\nExec=tarvix\nX-GNOME-Autostart-enabled=false\n", false},
        {"a key of another group", "[Desktop Entry]\nExec=tarvix\n[Desktop Action x]\nHidden=true\n", true},
        {"an entry without a command", QString("[Desktop Entry]\nType=Application\n"), false},
    };
    // Each case enables first, then removes or overwrites the entry, so isEnabled reads what is
    // left. Hidden=true or X-GNOME-Autostart-enabled=false reads as off, as does an entry with no
    // Exec. A Hidden key in another group is ignored.
    for (const auto &c : cases) {
        ASSERT_TRUE(autostart.setEnabled(true));
        if (c.text.isEmpty())
            QFile::remove(autostart.entryPath());
        else
            writeFile(autostart.entryPath(), c.text);
        EXPECT_EQ(autostart.isEnabled(), c.enabled) << c.what;
    }
}

TEST(LinuxAutostart, TheExecIsTheInstalledEntrysElseThisProgramQuoted) {
    QTemporaryDir data, config;
    // Both data variables point into the test folder, so only the test's applications entry can be
    // found as installed.
    const ScopedEnv dataDirs("XDG_DATA_DIRS", data.path());
    const ScopedEnv dataHome("XDG_DATA_HOME", data.filePath("home"));
    // With an empty command, the entry uses this program's quoted path, or an installed entry's
    // command when one is found.
    LinuxAutostart autostart(appId, {}, config.path());

    // Not installed: this very program, by its absolute path.
    ASSERT_TRUE(autostart.setEnabled(true));
    const QString own = LinuxAutostart::entryValue(readAll(autostart.entryPath()), "Exec");
    EXPECT_EQ(own, LinuxAutostart::execArgument(QCoreApplication::applicationFilePath()) + " --minimized");

    // Installed: the menu entry's command, without the field codes a launcher would fill in.
    writeFile(data.filePath("applications/net.pomarel.Pomarel.desktop"),
              "[Desktop Entry]\nName=Pomarel\nExec=tarvix --api-root https://a.example %U\n");
    // The installed Exec loses its %U field code, and --minimized is appended when the entry is
    // written.
    EXPECT_EQ(LinuxAutostart::installedExec(appId), "tarvix --api-root https://a.example");
    ASSERT_TRUE(autostart.setEnabled(true));
    EXPECT_EQ(LinuxAutostart::entryValue(readAll(autostart.entryPath()), "Exec"),
              "tarvix --api-root https://a.example --minimized");
}

TEST(LinuxAutostart, ProgramPathsBecomeOneExecArgument) {
    const struct {
        QString path, argument;
    } cases[] = {
        {"/usr/bin/tarvix", "/usr/bin/tarvix"},
        {"/opt/my apps/tarvix", "\"/opt/my apps/tarvix\""},
        {"/home/a$b/x`y`/tarvix", "\"/home/a\\$b/x\\`y\\`/tarvix\""},
        {"/home/q\"\\/tarvix", "\"/home/q\\\"\\\\/tarvix\""},
        {"/home/100%/tarvix", "/home/100%%/tarvix"},
        {"/home/a\nb/tarvix", ""}, // no Exec line can carry a line break
    };
    for (const auto &c : cases)
        EXPECT_EQ(LinuxAutostart::execArgument(c.path), c.argument) << c.path.toStdString();

    // A quoted path survives the entry's own escaping: it reads back as written.
    QTemporaryDir config;
    // The backslash in the quoted argument is escaped again when the entry is written, and
    // entryValue undoes that, so the value read back equals exec.
    const QString exec = LinuxAutostart::execArgument("/opt/my \\apps/tarvix");
    LinuxAutostart autostart(appId, exec, config.path());
    ASSERT_TRUE(autostart.setEnabled(true));
    EXPECT_EQ(LinuxAutostart::entryValue(readAll(autostart.entryPath()), "Exec"), exec + " --minimized");
}

TEST(LinuxAutostart, AFolderThatCannotBeWrittenIsAFailureNotAFile) {
    QTemporaryDir config;
    // "autostart" is a file here, so the folder cannot be made.
    writeFile(config.filePath("autostart"), "x");
    LinuxAutostart autostart(appId, QStringLiteral("tarvix"), config.path());
    // A file named autostart blocks creating the folder. setEnabled reports false, and no entry
    // counts as enabled.
    EXPECT_FALSE(autostart.setEnabled(true));
    EXPECT_FALSE(autostart.isEnabled());
}
