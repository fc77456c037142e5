// The preference files of App and of the host survive damage: a damaged file is kept aside
// (never over an earlier kept copy) and the user's values come back from the last-good copy.
#include "host/FilePreferences.h"
#include "host/HostPreferences.h"
#include "host/JsonObjectFile.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

/// One store as the tests use it: open the file, store a value, read a value back.
struct Store {
    const char *name;
    std::function<bool(const QString &path, const QString &key, const QString &value)> set;
    std::function<QString(const QString &path, const QString &key)> get;
};

const Store stores[] = {
    {"App's preferences",
     [](const QString &path, const QString &key, const QString &value) {
         return FilePreferences(path).setString(key, value);
     },
     [](const QString &path, const QString &key) { return FilePreferences(path).getString(key).value_or("<none>"); }},
    {"the host's preferences",
     [](const QString &path, const QString &key, const QString &value) {
         return HostPreferences(path).setValue(key, value);
     },
     [](const QString &path, const QString &key) {
         const QVariant v = HostPreferences(path).value(key);
         return v.isValid() ? v.toString() : QStringLiteral("<none>");
     }},
};

} // namespace

TEST(PreferenceFiles, DamagedTwiceTheValuesComeBackAndBothDamagedFilesAreKept) {
    for (const Store &store : stores) {
        SCOPED_TRACE(store.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.json");
        ASSERT_TRUE(store.set(path, "localData", R"({"selectedNode":7,"socks5ProxyPort":10795})"));
        EXPECT_EQ(QFile(path + ".last-good").permissions() & 0x0077, 0) << "the copy is private too";

        // A truncated file, as a crash mid-write on another file system leaves it.
        const QByteArray firstDamage = readFile(path).left(12);
        writeFile(path, firstDamage);
        EXPECT_EQ(store.get(path, "localData"), R"({"selectedNode":7,"socks5ProxyPort":10795})");
        EXPECT_EQ(readFile(path + ".corrupt"), firstDamage);
        EXPECT_EQ(store.get(path, "localData"), R"({"selectedNode":7,"socks5ProxyPort":10795})")
            << "the recovered file was written back at once";

        // A second, different damage goes next to the first, which stays as it was.
        writeFile(path, "");
        EXPECT_EQ(store.get(path, "localData"), R"({"selectedNode":7,"socks5ProxyPort":10795})");
        EXPECT_EQ(readFile(path + ".corrupt"), firstDamage);
        EXPECT_TRUE(QFile::exists(path + ".corrupt.1"));
        EXPECT_EQ(readFile(path + ".corrupt.1"), QByteArray());

        // The same damage again is not kept twice.
        writeFile(path, firstDamage);
        EXPECT_EQ(store.get(path, "localData"), R"({"selectedNode":7,"socks5ProxyPort":10795})");
        EXPECT_FALSE(QFile::exists(path + ".corrupt.2"));
    }
}

TEST(PreferenceFiles, WithTheLastGoodCopyDamagedTooTheStoreStartsEmptyAndKeepsBoth) {
    for (const Store &store : stores) {
        SCOPED_TRACE(store.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.json");
        writeFile(path, "[1,2");
        writeFile(path + ".last-good", "nul");
        EXPECT_EQ(store.get(path, "k"), "<none>");
        EXPECT_EQ(readFile(path + ".corrupt"), "[1,2");
        EXPECT_EQ(readFile(path + ".corrupt.1"), "nul");
        EXPECT_TRUE(store.set(path, "k", "v"));
        EXPECT_EQ(store.get(path, "k"), "v");
    }
}

TEST(PreferenceFiles, KeptCopiesAreNeverOverwritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath("preferences.json");
    JsonObjectFile file(path);
    for (int n = 0; n < JsonObjectFile::maxKeptCopies + 2; ++n) {
        writeFile(path, "damage " + QByteArray::number(n));
        EXPECT_TRUE(file.load().isEmpty());
    }
    EXPECT_EQ(readFile(path + ".corrupt"), "damage 0");
    EXPECT_EQ(readFile(path + ".corrupt.4"), "damage 4");
    EXPECT_TRUE(file.nextCorruptPath().isEmpty());
    EXPECT_FALSE(QFile::exists(path + ".corrupt.5"));
}

TEST(PreferenceFiles, AFailedSaveIsReportedOnceAndKeepsTheValueInMemory) {
    LogCapture log;
    FilePreferences prefs("/proc/pomarel-no-such/preferences.json");
    EXPECT_FALSE(prefs.setString("a", "1"));
    EXPECT_FALSE(prefs.setString("b", "2"));
    EXPECT_EQ(prefs.getString("a"), QString("1"));
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(), [](const QString &l) { return l.contains("cannot write"); }),
              1)
        << log.joined().toStdString();
}

TEST(PreferenceFiles, TheHostRewritesItsFileOnlyForAChangeOrAfterAFailedWrite) {
    LogCapture log;
    QTemporaryDir dir;
    const QString folder = dir.filePath("host");
    const QString path = folder + "/preferences.json";
    const QVariantMap ports{{"LocalSocks5.ListenPort", 10793}, {"LocalSocks5.ListenAddress", "127.0.0.1"}};
    writeFile(folder, "a file where the folder belongs: writes fail");
    HostPreferences prefs(path);
    EXPECT_FALSE(prefs.setValues(ports));
    ASSERT_TRUE(QFile::remove(folder));
    // The same values again: memory holds them, the disk does not yet.
    EXPECT_TRUE(prefs.setValues(ports));
    EXPECT_EQ(HostPreferences(path).intValue("LocalSocks5.ListenPort"), 10793);

    // Unchanged values leave the file alone (removed here, it stays away); a change writes them all.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(prefs.setValues(ports));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(prefs.setValue("LocalSocks5.ListenPort", 10800));
    HostPreferences reread(path);
    EXPECT_EQ(reread.intValue("LocalSocks5.ListenPort"), 10800);
    EXPECT_EQ(reread.stringValue("LocalSocks5.ListenAddress"), "127.0.0.1");

    // A number read back from the file is the same number as the one set.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(reread.setValue("LocalSocks5.ListenPort", 10800));
    EXPECT_FALSE(QFile::exists(path));
}
