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
