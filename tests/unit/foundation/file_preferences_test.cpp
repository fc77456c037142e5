#include "host/FilePreferences.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FilePreferences, PersistsAtomicallyWithOwnerOnlyMode) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/sub/prefs.json";
    {
        FilePreferences prefs(path);
        ASSERT_TRUE(prefs.setString("localData", R"({"a":1})"));
        ASSERT_TRUE(prefs.setString("other", "x"));
        ASSERT_TRUE(prefs.remove("other"));
    }
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    FilePreferences again(path);
    EXPECT_EQ(again.getString("localData"), QString(R"({"a":1})"));
    EXPECT_FALSE(again.getString("other").has_value());
    ASSERT_TRUE(again.clear());
    EXPECT_FALSE(FilePreferences(path).getString("localData").has_value());
}

TEST(FilePreferences, CorruptFileIsMovedAsideNotLost) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/prefs.json";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"localData\": \"trunc");
    f.close();
    FilePreferences prefs(path);
    EXPECT_FALSE(prefs.getString("localData").has_value());
    QFile aside(path + ".corrupt");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("{\"localData\": \"trunc"));
    EXPECT_TRUE(prefs.setString("k", "v"));
    EXPECT_TRUE(QFile::exists(path + ".corrupt"));
}

TEST(FilePreferences, UnwritableFolderReportsFailure) {
    FilePreferences prefs("/proc/pomarel-no-such/prefs.json");
    EXPECT_FALSE(prefs.setString("k", "v"));
}
