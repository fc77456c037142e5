#include "l10n/TransLocalizations.h"

#include <gtest/gtest.h>

TEST(Localization, PluralAndCatalogueLookups) {
    const TransLocalizations zh = TransLocalizations::load("zh_CN");
    EXPECT_TRUE(zh.hasCatalogue());
    EXPECT_EQ(zh.remainingEmailsMessage(0), "没有未读邮件");
    EXPECT_EQ(zh.remainingEmailsMessage(3), "有3 封未读邮件");
    EXPECT_EQ(zh.lookup("common.brandNameEn", "x"), "Pomarel");
    EXPECT_EQ(zh.title(), "PomarelTarvix"); // not in the catalogue: the built-in text
    EXPECT_EQ(zh.experience(), "立即体验");
}

TEST(Localization, OtherLocalesFallBackToBuiltInTexts) {
    const TransLocalizations en = TransLocalizations::load("en_US");
    EXPECT_FALSE(en.hasCatalogue());
    EXPECT_EQ(en.lookup("common.brandNameEn", "built-in"), "built-in");
    EXPECT_EQ(en.title(), "PomarelTarvix");
}

TEST(Localization, NamesAreCanonicalAndSupportIsByLanguage) {
    EXPECT_EQ(TransLocalizations::canonicalName("zh-cn"), "zh_CN");
    EXPECT_EQ(TransLocalizations::canonicalName("iw_IL"), "he_IL");
    EXPECT_EQ(TransLocalizations::canonicalName("en"), "en");
    EXPECT_TRUE(TransLocalizations::load("zh-cn").hasCatalogue());
    EXPECT_TRUE(TransLocalizationsDelegate::isSupported("en_GB"));
    EXPECT_TRUE(TransLocalizationsDelegate::isSupported("zh"));
    EXPECT_FALSE(TransLocalizationsDelegate::isSupported("fr_FR"));
    EXPECT_FALSE(TransLocalizationsDelegate::shouldReload());
}
