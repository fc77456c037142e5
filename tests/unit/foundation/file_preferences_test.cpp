#include "host/FilePreferences.h"

#include <QDir>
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

// A long text (the service's global data) lives in a file of its own: the small preferences stay
// small, the long one is written only when it changes and reads back whole.
TEST(FilePreferences, ALongTextLivesInItsOwnFileWrittenOnlyWhenItChanges) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/prefs.json";
    const QString body = QString(R"({"code":0,"data":"%1 \"quoted\" 中文"})").arg(QString(100'000, 'x'));
    const auto size = [](const QString &file) { return QFileInfo(file).size(); };
    FilePreferences prefs(path);
    const QString own = prefs.ownFilePath("globalBody");
    ASSERT_TRUE(prefs.setString("globalBody", body));
    ASSERT_TRUE(prefs.setString("localData", R"({"a":1})"));
    EXPECT_EQ(size(own), body.toUtf8().size()) << "kept as it is, not quoted";
    EXPECT_EQ(QFileInfo(own).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    EXPECT_LT(size(path), 200);
    EXPECT_EQ(FilePreferences(path).getString("globalBody"), body);

    // The same text again writes nothing: a file taken away is not written back.
    ASSERT_TRUE(QFile::remove(own));
    EXPECT_TRUE(prefs.setString("globalBody", body));
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_FALSE(FilePreferences(path).getString("globalBody").has_value()) << "its file is gone: absent";

    // A changed text is written (by the store's writer: flush() waits for it); a short one goes
    // back into the store and its file goes.
    ASSERT_TRUE(prefs.setString("globalBody", body + " "));
    prefs.flush();
    EXPECT_EQ(FilePreferences(path).getString("globalBody"), body + " ");
    ASSERT_TRUE(prefs.setString("globalBody", "short"));
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_EQ(FilePreferences(path).getString("globalBody"), QString("short"));
    ASSERT_TRUE(prefs.setString("globalBody", body));
    ASSERT_TRUE(prefs.remove("globalBody"));
    EXPECT_FALSE(QFile::exists(own));
    ASSERT_TRUE(prefs.setString("globalBody", body));
    ASSERT_TRUE(prefs.clear());
    EXPECT_FALSE(QFile::exists(own));

    // A key that cannot name a file keeps its long text in the store itself.
    const QString odd = "../odd key";
    EXPECT_TRUE(prefs.ownFilePath(odd).isEmpty());
    ASSERT_TRUE(prefs.setString(odd, body));
    EXPECT_EQ(FilePreferences(path).getString(odd), body);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
              QStringList({"prefs.json", "prefs.json.last-good"}));
}

TEST(FilePreferences, AFailedWriteIsTriedAgainWithTheSameText) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/prefs.json";
    FilePreferences prefs(path);
    ASSERT_TRUE(prefs.setString("k", "v"));
    // A folder where the file goes: no write can succeed, whoever runs the test.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
    EXPECT_FALSE(prefs.setString("k", "w"));
    ASSERT_TRUE(QDir().rmdir(path));
    EXPECT_TRUE(prefs.setString("k", "w")) << "the same text again, now written";
    EXPECT_EQ(FilePreferences(path).getString("k"), QString("w"));
}

TEST(FilePreferences, ALongTextTheWriterFailedToWriteIsWrittenWithTheNextChange) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/prefs.json";
    const QString first = QString(100'000, 'a'), second = QString(100'000, 'b'), third = QString(100'000, 'c');
    {
        FilePreferences prefs(path);
        ASSERT_TRUE(prefs.setString("globalBody", first));
        // A folder in the file's place: the writer's replace fails, the text read back is the last
        // one written.
        const QString own = prefs.ownFilePath("globalBody");
        ASSERT_TRUE(QFile::remove(own));
        ASSERT_TRUE(QDir().mkdir(own));
        EXPECT_TRUE(prefs.setString("globalBody", second)) << "handed to the writer";
        prefs.flush();
        EXPECT_EQ(prefs.getString("globalBody"), second) << "memory keeps the text";
        ASSERT_TRUE(QDir().rmdir(own));
        // The next change of any key writes it again.
        ASSERT_TRUE(prefs.setString("other", "x"));
        prefs.flush();
        EXPECT_EQ(FilePreferences(path).getString("globalBody"), second);
        // Texts set in a row end with the last on disk; the destructor waits for the writer.
        ASSERT_TRUE(prefs.setString("globalBody", first));
        ASSERT_TRUE(prefs.setString("globalBody", third));
    }
    EXPECT_EQ(FilePreferences(path).getString("globalBody"), third);
}

TEST(FilePreferences, TextsSetTogetherAreWrittenTogether) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/prefs.json";
    const QString body = QString(100'000, 'b');
    FilePreferences prefs(path);
    ASSERT_TRUE(prefs.setStrings({{"globalBody", body}, {"localData", "a"}}));
    FilePreferences again(path);
    EXPECT_EQ(again.getString("globalBody"), body);
    EXPECT_EQ(again.getString("localData"), QString("a"));
    // Only what changed is written: the long text's file, taken away, stays away.
    ASSERT_TRUE(QFile::remove(prefs.ownFilePath("globalBody")));
    ASSERT_TRUE(prefs.setStrings({{"globalBody", body}, {"localData", "b"}}));
    EXPECT_FALSE(QFile::exists(prefs.ownFilePath("globalBody")));
    EXPECT_EQ(FilePreferences(path).getString("localData"), QString("b"));
    EXPECT_FALSE(FilePreferences("/proc/pomarel-no-such/prefs.json").setStrings({{"k", "v"}, {"l", "w"}}));
}
