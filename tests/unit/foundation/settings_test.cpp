#include "common/Settings.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

TEST(Settings, DefaultsFillAFreshStore) {
    FakePreferences prefs;
    Settings settings(prefs);
    EXPECT_EQ(settings.getNode("nodeAutoConnectOnOpen"), QVariant(true));
    EXPECT_EQ(settings.getNode("nodeAllowLanConnect"), QVariant(false));
    EXPECT_EQ(settings.getUser().size(), 2);
    const QVariantMap system = settings.getSystem();
    EXPECT_EQ(system.size(), 6);
    EXPECT_FALSE(system.value("cloudApiUrl").toString().isEmpty());
}

TEST(Settings, SetterServesFromCacheEvenWhenTheWriteFails) {
    FakePreferences prefs;
    Settings settings(prefs);
    prefs.failWrites = true;
    settings.setNode("nodeAutoConnectOnOpen", false);
    EXPECT_EQ(settings.getNode("nodeAutoConnectOnOpen"), QVariant(false));
    prefs.failWrites = false;
    settings.setNode("nodeAllowLanConnect", true);
    EXPECT_TRUE(prefs.values.value("nodeSettings").contains("\"nodeAllowLanConnect\":true"));
}

TEST(Settings, StoredKeysAreKeptAndMissingOnesDefaulted) {
    FakePreferences prefs;
    prefs.values.insert("systemSettings", R"({"forcedApiUrl":"x"})");
    Settings settings(prefs);
    const QVariantMap system = settings.getSystem();
    EXPECT_EQ(system.size(), 6);
    EXPECT_EQ(system.value("forcedApiUrl"), QVariant("x"));
}

TEST(Settings, CorruptGroupReadsAsDefaultsAndIsKeptAside) {
    for (const char *bad : {"{not json", "[1,2]", "\"text\""}) {
        SCOPED_TRACE(bad);
        FakePreferences prefs;
        prefs.values.insert("nodeSettings", bad);
        Settings settings(prefs);
        EXPECT_EQ(settings.getNode("nodeAutoConnectOnOpen"), QVariant(true));
        settings.setNode("nodeAllowLanConnect", true);
        EXPECT_EQ(prefs.values.value("nodeSettings.corrupt"), QString(bad));
        EXPECT_EQ(Settings::readObject(prefs, "nodeSettings").value("nodeAllowLanConnect"), QVariant(true));
    }
}

// A damaged group is read again on every access until the next write; its text is kept aside once,
// and a copy kept from an earlier damage is never replaced.
TEST(Settings, CorruptTextIsCopiedOnceAndEarlierCopiesSurvive) {
    struct CountingPreferences : FakePreferences {
        bool setString(const QString &key, const QString &value) override {
            writes << key;
            return FakePreferences::setString(key, value);
        }
        QStringList writes;
    };
    struct Case {
        const char *name;
        QHash<QString, QString> before; // besides the damaged group
        QHash<QString, QString> after;  // the copies expected
        QStringList writes;
    };
    const QString bad = "{broken";
    const QList<Case> cases{
        {"first damage", {}, {{"nodeSettings.corrupt", bad}}, {"nodeSettings.corrupt"}},
        {"already kept", {{"nodeSettings.corrupt", bad}}, {{"nodeSettings.corrupt", bad}}, {}},
        {"earlier damage kept",
         {{"nodeSettings.corrupt", "[old]"}},
         {{"nodeSettings.corrupt", "[old]"}, {"nodeSettings.corrupt.2", bad}},
         {"nodeSettings.corrupt.2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CountingPreferences prefs;
        prefs.values = c.before;
        prefs.values.insert("nodeSettings", bad);
        Settings settings(prefs);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(settings.getNode("nodeAutoConnectOnOpen"), QVariant(true));
            EXPECT_TRUE(Settings::readObject(prefs, "nodeSettings").isEmpty());
        }
        EXPECT_EQ(prefs.writes, c.writes);
        prefs.values.remove("nodeSettings");
        EXPECT_EQ(prefs.values, c.after);
    }

    // Past the last numbered copy nothing more is written, and every kept copy stays.
    CountingPreferences full;
    for (int n = 1; n <= Settings::maxCorruptCopies; ++n)
        full.values.insert(n == 1 ? "x.corrupt" : "x.corrupt." + QString::number(n), QString::number(n));
    full.values.insert("x", bad);
    const QHash<QString, QString> before = full.values;
    EXPECT_TRUE(Settings::readObject(full, "x").isEmpty());
    EXPECT_TRUE(full.writes.isEmpty());
    EXPECT_EQ(full.values, before);
}
