/*
 * Unit tests for the shell's presentation helpers: colour hashing and contrast, corner and widget
 * styles, asset and icon lookup, design units, refresh and footer texts, platform words, theme
 * storage and the overlay models. Most tests call static style functions and compare the result
 * with fixed colours, texts or numbers. The overlay tests drive a DialogModel through open, press,
 * the back key and page depth, then read the QCoro tasks it returned. The icon test scans the QML
 * files under POMAREL_SOURCE_DIR/app, and the tilde test lays text out with QTextLayout at many
 * widths.
 */
#include "common/Kplatform.h"
#include "common/Tools.h"
#include "ui/Adapt.h"
#include "ui/Assets.h"
#include "ui/ColorCss.h"
#include "ui/DecorationCss.h"
#include "ui/IntlText.h"
#include "ui/OverlayModels.h"
#include "ui/RadiusCss.h"
#include "ui/RefreshLoadingCss.h"
#include "ui/StaticDialog.h"
#include "ui/UiTheme.h"
#include "ui/StaticWidget.h"
#include "ui/ThemeManager.h"
#include "ui/UiKit.h"
#include "main/MyAppPage.h"
#include "support/Fakes.h"
#include "support/TestWorld.h"

#include <QCoroTask>
#include <QDirIterator>
#include <QFont>
#include <QTextLayout>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using Kplatform::Os;

// Keywords give the same colour in any letter case, while other texts hash their exact spelling,
// so "Premium" and "premium" differ.
TEST(ColorCss, KeywordsAreCaseInsensitiveAndOtherTextsHashTheirOwnSpelling) {
    struct Case {
        QString text;
        QRgb colour;
    };
    const Case cases[] = {
        {"Netflix", 0xFFE55F62},  {"NETFLIX", 0xFFE55F62}, {"推荐", 0xFF15C073},
        {"IPLC", 0xFFEB7AFF},     {"流媒体", 0xFFE382A3},  // keywords
        {"香港", 0xFFF69D21},     {"日本 01", 0xFF4798EC}, // MD5 digits 2..7 modulo 11
        {"Premium", 0xFFF69D21},  {"premium", 0xFF3AD53C}, // the digest is of the text as written
        {"IPLC专线", 0xFF636363},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColorCss::getHashedColorByText(c.text).rgba(), c.colour) << c.text.toStdString();
    // A palette of 11 matches the modulo in the hashed case, so every text that is not a keyword
    // lands on one of these entries.
    EXPECT_EQ(ColorCss::hashedPalette().size(), 11);
}

// With index 0 and the flag set, all four corners are round. Index 0 without it rounds only the
// first two values, the top. Index 1 with it rounds the last two, the bottom. A middle row rounds
// none.
TEST(RadiusCss, RowsOfOneCardRoundOnlyTheOuterCorners) {
    EXPECT_EQ(RadiusCss::listItemByState(0, true), (Corners{12, 12, 12, 12}));
    EXPECT_EQ(RadiusCss::listItemByState(0, false), (Corners{12, 12, 0, 0}));
    EXPECT_EQ(RadiusCss::listItemByState(1, true), (Corners{0, 0, 12, 12}));
    EXPECT_EQ(RadiusCss::listItemByState(3, false), (Corners{0, 0, 0, 0}));
}

// Any unknown name, including the empty one, yields the ORANGE style. headGradient follows
// gradientStyle for GREEN but gives orange for WHITE_FLAT, so the dialog head does not take every
// widget style.
TEST(StaticWidget, GradientStylesFallBackToOrange) {
    const GradientStyle orange = StaticWidget::gradientStyle("ORANGE");
    EXPECT_EQ(orange.from.rgba(), 0xFFFFDA23u);
    EXPECT_EQ(orange.to.rgba(), 0xFFFFBB33u);
    EXPECT_EQ(orange.label.rgba(), 0xFF0B0B0Bu);
    EXPECT_EQ(StaticWidget::gradientStyle("PURPLE"), orange);
    EXPECT_EQ(StaticWidget::gradientStyle(""), orange);
    EXPECT_EQ(StaticWidget::gradientStyle("GREEN").label.rgba(), 0xFFFFFFFFu);
    const GradientStyle outline = StaticWidget::gradientStyle("WHITE_OUTLINE");
    EXPECT_EQ(outline.border.rgba(), 0xFFA6A6A6u);
    EXPECT_EQ(outline.borderWidth, 1);
    EXPECT_EQ(StaticWidget::gradientStyle("WHITE_FLAT").borderWidth, 0);
    EXPECT_EQ(StaticDialog::headGradient("GREEN"), StaticWidget::gradientStyle("GREEN"));
    EXPECT_EQ(StaticDialog::headGradient("WHITE_FLAT"), orange);
}

// Only "GRAY" gets the grey text; any other value gets the default. The box is hidden only for
// empty text here.
TEST(StaticWidget, InformationBoxAndButtonStates) {
    EXPECT_EQ(StaticWidget::informationBoxStyle("GRAY").text.rgba(), 0xFFA6A6A6u);
    EXPECT_EQ(StaticWidget::informationBoxStyle("anything").text.rgba(), 0xFFF79900u);
    EXPECT_FALSE(StaticWidget::showInformationTextBox(""));
    EXPECT_TRUE(StaticWidget::showInformationTextBox("公告"));

    // Opacity is 0.6 only when both flags are false. The third field follows the second flag, and
    // the middle field is true only for the first flag alone.
    EXPECT_EQ(StaticWidget::gradientActionButton(false, false), (ActionButtonLook{0.6, false, false}));
    EXPECT_EQ(StaticWidget::gradientActionButton(true, true), (ActionButtonLook{1.0, false, true}));
    EXPECT_EQ(StaticWidget::gradientActionButton(false, true), (ActionButtonLook{1.0, false, true}));
    EXPECT_EQ(StaticWidget::gradientActionButton(true, false), (ActionButtonLook{1.0, true, false}));
}

// idle and failed share the same prompt, loading and canLoading both show the flag with no text,
// and noMore shows its own text without the flag.
TEST(StaticWidget, ListFooterByLoadStatus) {
    EXPECT_EQ(StaticWidget::refreshListFoot(ListLoadStatus::idle), (ListFooterLook{"上滑加载更多", false}));
    EXPECT_EQ(StaticWidget::refreshListFoot(ListLoadStatus::failed), (ListFooterLook{"上滑加载更多", false}));
    EXPECT_EQ(StaticWidget::refreshListFoot(ListLoadStatus::loading), (ListFooterLook{"", true}));
    EXPECT_EQ(StaticWidget::refreshListFoot(ListLoadStatus::canLoading), (ListFooterLook{"", true}));
    EXPECT_EQ(StaticWidget::refreshListFoot(ListLoadStatus::noMore), (ListFooterLook{"没有更多了", false}));
}

TEST(StaticWidget, NodeFlagChoice) {
    using Kind = FlagIcon::Kind;
    // A null value, a map without image_url, or an image_url holding null all mean no flag.
    EXPECT_EQ(StaticWidget::getNodeFlagIcon(QVariant()).kind, Kind::none);
    EXPECT_EQ(StaticWidget::getNodeFlagIcon(QVariantMap{{"name", "x"}}).kind, Kind::none);
    EXPECT_EQ(StaticWidget::getNodeFlagIcon(QVariantMap{{"image_url", QVariant::fromValue(nullptr)}}).kind,
              Kind::none);

    const FlagIcon jp = StaticWidget::getNodeFlagIcon(QVariantMap{{"image_url", "jp"}});
    EXPECT_EQ(jp.kind, Kind::local);
    EXPECT_EQ(jp.name, "assets/images/flags/jp.png");
    // The picture name keeps the .png path while the URL points at the .svg of the same code. The
    // URL is checked only where the flags directory exists on the test machine.
    if (QFileInfo::exists(Assets::flagsDir())) {
        EXPECT_EQ(jp.url, QUrl::fromLocalFile(Assets::flagsDir() + "/jp.svg"));
    }

    // Short values are names even when they begin with "http".
    EXPECT_EQ(StaticWidget::getNodeFlagIcon(QVariantMap{{"image_url", "http1234"}}).kind, Kind::local);
    const FlagIcon web =
        StaticWidget::getNodeFlagIcon(QVariantMap{{"image_url", "https://cdn.example/jp.png"}});
    EXPECT_EQ(web.kind, Kind::network);
    EXPECT_EQ(web.url, QUrl("https://cdn.example/jp.png"));

    // A value that is no plain code never reaches a file name.
    const FlagIcon sneaky = StaticWidget::getNodeFlagIcon(QVariantMap{{"image_url", "../../etc/passwd"}});
    EXPECT_EQ(sneaky.kind, Kind::local);
    EXPECT_TRUE(sneaky.url.isEmpty());
}

// The tag colour is the hashed colour of the same text with alpha 0.65; the tolerance allows for
// rounding of the stored alpha.
TEST(StaticWidget, TagIsItsHashedColourAt65Percent) {
    const QColor c = StaticWidget::autoColorTextTag("Netflix");
    EXPECT_EQ(c.rgb(), QColor::fromRgba(0xFFE55F62).rgb());
    EXPECT_NEAR(c.alphaF(), 0.65, 0.01);
}

// WCAG contrast is (L1 + 0.05) / (L2 + 0.05) on relative luminances. Black on white gives (1 +
// 0.05) / (0 + 0.05) = 21, and any colour on itself gives 1. #767676 on white gives about 4.54,
// just over the 4.5 AA line. over() composites, so fully transparent red over white stays white.
TEST(ColorCss, ContrastFollowsTheWcagFormula) {
    EXPECT_NEAR(ColorCss::contrast(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(ColorCss::contrast(Qt::white, Qt::white), 1.0, 0.001);
    EXPECT_NEAR(ColorCss::contrast(QColor("#767676"), Qt::white), 4.54, 0.01);
    EXPECT_EQ(ColorCss::over(QColor(255, 0, 0, 0), Qt::white).rgb(), QColor(Qt::white).rgb());
}

// Every colour a tag can take (the palette and the keywords' own), on the rows of either theme:
// AA contrast for its small text, and still the same hue.
TEST(ColorCss, TagsAreLegibleOnTheRowsOfBothThemesInTheirOwnHue) {
    // The keyword colours are added because they lie outside the palette and can also be shown as
    // tags.
    QList<QRgb> colours = ColorCss::hashedPalette();
    for (const char *keyword : {"不限流", "netflix", "hulu", "iepl", "流媒体"})
        colours << ColorCss::getHashedColorByText(QString::fromUtf8(keyword)).rgba();
    for (const bool dark : {false, true}) {
        const QColor row = UiTheme::rowBackground(dark);
        for (const QRgb rgba : colours) {
            // Each colour is first tinted to the 65% alpha a tag uses, so legibleOn is tested on
            // what the row would actually show.
            QColor tinted = QColor::fromRgba(rgba);
            tinted.setAlphaF(0.65f);
            const QColor shown = ColorCss::legibleOn(tinted, row);
            const QString what = QColor::fromRgba(rgba).name() + (dark ? " dark" : " light");
            EXPECT_GE(ColorCss::contrast(shown, row), 4.5) << what.toStdString();
            const QColor original = QColor::fromRgba(rgba);
            // Near-grey colours skip the hue check, since hue means little at low saturation and
            // QColor reports -1 for a colour with none. The difference is measured around the
            // circle: hues 358 and 2 give delta 356 and min(356, 4) = 4.
            if (original.hslSaturationF() > 0.1) {
                const int delta = std::abs(shown.hslHue() - original.hslHue());
                EXPECT_LE(std::min(delta, 360 - delta), 4) << what.toStdString();
            }
        }
    }
    // A colour that reads well already is left as it is seen.
    EXPECT_EQ(ColorCss::legibleOn(QColor(Qt::black), Qt::white).rgb(), QColor(Qt::black).rgb());
}

TEST(UiTheme, SwitchesAreBrandColouredWhenOnAndPlainlyWeakerWhenOff) {
    for (const bool dark : {false, true}) {
        const ThemeColors &theme = dark ? UiTheme::dark() : UiTheme::light();
        const QColor row = UiTheme::rowBackground(dark);
        // The on colour is the same brand orange in both themes, while the off track must be grey
        // yet still reach a 1.4 ratio against the row it sits on.
        EXPECT_EQ(theme.switchOn.rgb(), QColor(0xF7, 0x99, 0x00).rgb()) << dark;
        EXPECT_GT(theme.switchOn.hslSaturationF(), 0.8) << dark;
        EXPECT_LT(theme.switchOff.hslSaturationF(), 0.1) << dark << ": the off track has no colour";
        EXPECT_GE(ColorCss::contrast(theme.switchOff, row), 1.4) << dark << ": the off track stands out of its card";
    }
}

TEST(UiTheme, TheFocusRingStandsOutOfPagesCardsAndOrangeButtons) {
    for (const bool dark : {false, true}) {
        const ThemeColors &theme = dark ? UiTheme::dark() : UiTheme::light();
        // 3.0 is the WCAG contrast for non-text marks, checked against the page, the rows and the
        // app bar of each theme.
        for (const QColor &under : {theme.pageBackground, UiTheme::rowBackground(dark), theme.appBarBackground})
            EXPECT_GE(ColorCss::contrast(theme.focusRing, under), 3.0) << dark << " on " << under.name().toStdString();
        // A ring around an orange button is told apart from the button's own colour.
        EXPECT_GE(ColorCss::contrast(theme.focusRing, QColor(0xF6, 0x9D, 0x21)), 2.0) << dark;
    }
}

// A path under assets/images resolves to the .svg resource of the same base name. Unknown names
// and paths with ".." give an empty URL.
TEST(Assets, OwnPicturesResolveToResources) {
    EXPECT_EQ(Assets::url("assets/images/lead1.png"), QUrl("qrc:/Pomarel/Ui/images/lead1.svg"));
    EXPECT_EQ(Assets::url("assets/images/tab-me-selected.png"),
              QUrl("qrc:/Pomarel/Ui/images/tab-me-selected.svg"));
    EXPECT_FALSE(Assets::url("assets/images/logo_page.png").isEmpty());
    EXPECT_TRUE(Assets::url("assets/images/no-such-picture.png").isEmpty());
    EXPECT_TRUE(Assets::url("assets/images/../../secret.png").isEmpty());
}

TEST(UiKit, EveryIconTheViewsNameHasAGlyph) {
    // An unknown name draws nothing, so a missing entry leaves an empty button on screen.
    UiKit kit(nullptr, nullptr, nullptr, nullptr, nullptr);
    // Matches `icon: "x"` or an `Icon {` block whose `name: "x"` comes before any brace, capturing
    // only lowercase letters and underscores, so names written otherwise are not scanned.
    const QRegularExpression iconUse(QStringLiteral(R"re((?:Icon\s*\{[^{}]*?\bname|\bicon):\s*"([a-z_]+)")re"));
    QStringList used;
    QDirIterator files(QStringLiteral(POMAREL_SOURCE_DIR "/app"), {QStringLiteral("*.qml")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = iconUse.globalMatch(text); m.hasNext();) {
            const QString name = m.next().captured(1);
            used << name;
            EXPECT_FALSE(kit.icon(name).isEmpty()) << qPrintable(name) << " in " << qPrintable(file.fileName());
        }
    }
    // Without this check a regex or directory that matched nothing would let the test pass with no
    // icons tested.
    EXPECT_TRUE(used.contains(QStringLiteral("settings"))) << "the scan found no icons";
    EXPECT_TRUE(kit.icon(QStringLiteral("no_such_icon")).isEmpty());
}

// The default snapshot gives px(100) = 64 and p(0.5) = 240. After the update, px(100) = 89.6; both
// values fit px(x) = x × width / 750, with 480 and then 672 as the width. screenH(0.2) of 1120
// gives 224.
TEST(Adapt, DesignUnitsFollowTheLatestSnapshot) {
    Adapt adapt;
    EXPECT_DOUBLE_EQ(adapt.px(100), 64.0);
    EXPECT_DOUBLE_EQ(adapt.p(0.5), 240.0);
    adapt.update({.width = 672, .height = 1120, .padTop = 0, .padBottom = 0, .pixelRatio = 2});
    EXPECT_DOUBLE_EQ(adapt.px(100), 89.6);
    EXPECT_DOUBLE_EQ(adapt.screenH(0.2), 224.0);
    EXPECT_DOUBLE_EQ(adapt.pixelRatio(), 2.0);
}

// The idle header puts the server time after its prefix, and an empty time still keeps the prefix.
// Only refreshing is checked for the ring.
TEST(RefreshLoadingCss, HeaderTexts) {
    using S = RefreshStatus;
    EXPECT_EQ(RefreshLoadingCss::withServerTime(S::idle, "2024-05-01 10:00").text,
              "上次更新: 2024-05-01 10:00");
    EXPECT_EQ(RefreshLoadingCss::withServerTime(S::idle, "").text, "上次更新: ");
    EXPECT_EQ(RefreshLoadingCss::withServerTime(S::armed, "x").text, "释放更新");
    EXPECT_TRUE(RefreshLoadingCss::withServerTime(S::refreshing, "x").ring);
    EXPECT_EQ(RefreshLoadingCss::withServerTime(S::completed, "x").text, "完成更新");
    EXPECT_EQ(RefreshLoadingCss::pagedList(S::idle).text, "下拉刷新");
}

// The first flag alone gives the highlighted colour. The second wins over the first, and with both
// set the width grows to 1.5.
TEST(DecorationCss, BorderByState) {
    const InputDecoration d = DecorationCss::input("邮箱");
    EXPECT_EQ(d.border(false, false), (InputBorder{QColor(Qt::white), 1.0}));
    EXPECT_EQ(d.border(true, false), (InputBorder{QColor::fromRgba(0xFFFFC440), 1.0}));
    EXPECT_EQ(d.border(false, true), (InputBorder{QColor::fromRgba(0xFFE50914), 1.0}));
    EXPECT_EQ(d.border(true, true), (InputBorder{QColor::fromRgba(0xFFE50914), 1.5}));
}

TEST(Platform, PredicatesWordsAndTitles) {
    EXPECT_TRUE(Kplatform::isDesktopApp(Os::linuxDesktop));
    EXPECT_TRUE(Kplatform::isDesktopApp(Os::windows));
    EXPECT_FALSE(Kplatform::isDesktopApp(Os::ios));
    EXPECT_TRUE(Kplatform::isMobile(Os::android));
    // Landscape needs Android and a width greater than the height; the same size on the desktop,
    // or a tall size on Android, is not landscape.
    EXPECT_TRUE(Kplatform::isAndroidLandscape({800, 400}, Os::android));
    EXPECT_FALSE(Kplatform::isAndroidLandscape({800, 400}, Os::linuxDesktop));
    EXPECT_FALSE(Kplatform::isAndroidLandscape({400, 800}, Os::android));

    EXPECT_EQ(IntlText::tapOrClick(Os::linuxDesktop), "点击");
    EXPECT_EQ(IntlText::tapOrClick(Os::ios), "轻触");

    // Only the first two dot-separated parts are shown: "2.5.1" gives "2.5", and shorter versions
    // stay as they are.
    EXPECT_EQ(Tools::getAppVersionDisplay("2.5.1"), "2.5");
    EXPECT_EQ(Tools::getAppVersionDisplay("1.0"), "1.0");
    EXPECT_EQ(Tools::getAppVersionDisplay("3"), "3");

    // On the desktop the title adds " - V" and the shown version. On Android an app_title inside
    // the data map wins, and without it the bare name is used.
    EXPECT_EQ(MyAppPage::defaultTitle("2.5.1", {}, Os::linuxDesktop), "Pomarel - V2.5");
    EXPECT_EQ(MyAppPage::defaultTitle("2.5.1", {{"data", QVariantMap{{"app_title", "极速"}}}}, Os::android),
              "极速");
    EXPECT_EQ(MyAppPage::defaultTitle("2.5.1", {}, Os::android), "Pomarel");
}

TEST(ThemeManager, ChoiceIsStoredAndRestored) {
    FakePreferences prefs;
    {
        ThemeManager theme(&prefs);
        theme.init();
        EXPECT_FALSE(theme.isDark());
        EXPECT_EQ(theme.pageBackground().rgba(), 0xFFF7F6F8u);
        theme.setDark(true);
        EXPECT_EQ(prefs.values.value("themeMode"), "dark");
        EXPECT_EQ(theme.pageBackground().rgba(), 0xFF121212u);
        EXPECT_EQ(theme.card().rgba(), 0xDD000000u);
    }
    ThemeManager again(&prefs);
    again.init();
    EXPECT_TRUE(again.isDark());
    EXPECT_TRUE(UiTheme::isDark(again));

    // A stored value that is not a known mode falls back to light.
    prefs.values["themeMode"] = "{broken";
    ThemeManager broken(&prefs);
    broken.init();
    EXPECT_FALSE(broken.isDark());
}

TEST(Overlays, DialogCompletesWithThePressedButton) {
    FakeClipboard clipboard;
    FakeToast toast;
    DialogModel dialogs(&clipboard, &toast);

    DialogSpec spec = StaticDialog::standard("账号异常", "请联系客服");
    StaticDialog::yesNoButton(spec, "继续使用", "退出");
    spec.longPressCopyContent = "请联系客服";
    QCoro::Task<QString> first = dialogs.open(spec);
    EXPECT_EQ(dialogs.openCount(), 1);
    // Neither a tap outside nor the back key closes it; the back key is still taken.
    dialogs.tapOutside(dialogs.topId());
    EXPECT_TRUE(dialogs.backKey());
    EXPECT_EQ(dialogs.openCount(), 1);

    // Copying uses longPressCopyContent and confirms with one toast through the fakes passed to
    // the model.
    dialogs.copyContent(dialogs.topId());
    EXPECT_EQ(clipboard.text, "请联系客服");
    EXPECT_EQ(toast.texts, QStringList{"已复制"});

    DialogSpec loose = StaticDialog::standard("连接不成功", "");
    loose.dismissOnTapOutside = true;
    loose.dismissOnBackKey = true;
    QCoro::Task<QString> second = dialogs.open(loose);
    EXPECT_EQ(dialogs.openCount(), 2);
    // The back key closes only the top dialog, which allows it, and that dialog's task ends with
    // an empty string.
    EXPECT_TRUE(dialogs.backKey());
    ASSERT_TRUE(waitUntil([&] { return second.isReady(); }));
    EXPECT_EQ(QCoro::waitFor(std::move(second)), "");

    dialogs.press(dialogs.topId(), "no");
    ASSERT_TRUE(waitUntil([&] { return first.isReady(); }));
    EXPECT_EQ(QCoro::waitFor(std::move(first)), "no");
    EXPECT_EQ(dialogs.openCount(), 0);
    // With no dialog open the back key is not taken, so it can reach the page below.
    EXPECT_FALSE(dialogs.backKey());

    // Two dialogs closed in one turn of the event loop: each waiter hears its own button.
    QCoro::Task<QString> under = dialogs.open(loose);
    QCoro::Task<QString> over = dialogs.open(loose);
    // The back key closes the top dialog with "" and the press then goes to the one left below;
    // both tasks complete in the same loop turn, each with its own result.
    EXPECT_TRUE(dialogs.backKey());
    dialogs.press(dialogs.topId(), "yes");
    ASSERT_TRUE(waitUntil([&] { return under.isReady() && over.isReady(); }));
    EXPECT_EQ(QCoro::waitFor(std::move(over)), "");
    EXPECT_EQ(QCoro::waitFor(std::move(under)), "yes");
}

// A dialog belongs to the pages it opened over: a page pushed later covers it and takes the back
// key; a button its DialogSpec keeps open on acts without closing it.
TEST(Overlays, ADialogUnderALaterPageAndAButtonThatKeepsItOpen) {
    DialogModel dialogs(nullptr, nullptr);
    // The page depth current at open is what later decides whether a deeper page covers the
    // dialog.
    dialogs.setPageDepth(1);
    DialogSpec spec;
    spec.dismissOnBackKey = true;
    spec.staysOpenOn = {"yes"};
    QStringList acted;
    spec.onStayingPress = [&](const QString &key) { acted << key; };
    QCoro::Task<QString> outcome = dialogs.open(spec);
    const int id = dialogs.topId();

    // "yes" is in staysOpenOn, so the press runs onStayingPress and the dialog stays open.
    dialogs.press(id, "yes");
    EXPECT_EQ(acted, QStringList{"yes"});
    EXPECT_EQ(dialogs.openCount(), 1);
    EXPECT_FALSE(dialogs.covered(id));

    // A deeper page covers the dialog, and backKey returns false so the page handles the key.
    dialogs.setPageDepth(2); // the page the button opened
    EXPECT_TRUE(dialogs.covered(id));
    EXPECT_FALSE(dialogs.backKey()) << "the page on top takes the key";
    EXPECT_EQ(dialogs.openCount(), 1);

    dialogs.setPageDepth(1); // that page went: the dialog is back, and the key is its own
    EXPECT_FALSE(dialogs.covered(id));
    EXPECT_TRUE(dialogs.backKey());
    ASSERT_TRUE(waitUntil([&] { return outcome.isReady(); }));
    EXPECT_EQ(QCoro::waitFor(std::move(outcome)), "");

    // Any other button closes as always.
    QCoro::Task<QString> other = dialogs.open(spec);
    // "no" is not in staysOpenOn, so the dialog closes with it and onStayingPress is not called
    // again.
    dialogs.press(dialogs.topId(), "no");
    ASSERT_TRUE(waitUntil([&] { return other.isReady(); }));
    EXPECT_EQ(QCoro::waitFor(std::move(other)), "no");
    EXPECT_EQ(acted, QStringList{"yes"});
}

TEST(Overlays, DialogSpecForTheOverlay) {
    DialogSpec spec = StaticDialog::standard("标题", "正文");
    // Given only one text, yesNoButton leaves noText empty, and toMap passes it on as an empty
    // string.
    StaticDialog::yesNoButton(spec, "确定");
    EXPECT_TRUE(spec.noText.isEmpty());
    const QVariantMap map = StaticDialog::toMap(spec);
    // A standard spec maps to a custom header with the notifications icon; setting the warning
    // header switches the icon.
    EXPECT_EQ(map["header"], "custom");
    EXPECT_EQ(map["headerIcon"], "notifications");
    EXPECT_EQ(map["buttons"], "yesNo");
    EXPECT_EQ(map["noText"], "");
    spec.header = DialogSpec::Header::warning;
    EXPECT_EQ(StaticDialog::toMap(spec)["headerIcon"], "warning");
    // The stock buttons: orange OK and grey Cancel, both with white labels.
    EXPECT_EQ(map["okColor"].value<QColor>(), QColor::fromRgba(0xFFF69D21));
    EXPECT_EQ(map["cancelColor"].value<QColor>(), QColor::fromRgba(0xFF858585));
    EXPECT_EQ(map["stockLabel"].value<QColor>(), QColor(Qt::white));
}

// The one long press menu stands out in both themes: against the dialog cards, the pages and the
// cards of its theme it differs clearly, and its label reads on it.
TEST(Overlays, TheCopyMenuStandsOutInBothThemes) {
    // apart is the sum of channel differences, from 0 to 765. Fill and border together must differ
    // by more than 40 from each background, and the label by more than 300 from the fill and 250
    // from the pressed fill.
    const auto apart = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    for (const bool dark : {false, true}) {
        const ThemeColors &theme = dark ? UiTheme::dark() : UiTheme::light();
        const CopyMenuLook look = DecorationCss::copyMenu(dark);
        const QColor dialogCard = dark ? QColor("#1E1E1E") : QColor(Qt::white);
        for (const QColor &under : {theme.pageBackground, theme.card, dialogCard})
            EXPECT_GT(apart(look.fill, under) + apart(look.border, under), 40) << dark << under.name().toStdString();
        EXPECT_GT(apart(look.text, look.fill), 300) << dark;
        EXPECT_GT(apart(look.text, look.pressed), 250) << dark;
    }
    EXPECT_NE(DecorationCss::copyMenu(false), DecorationCss::copyMenu(true));
}

// A wrapped body never starts a line with a tilde alone: it is joined to the word before it.
TEST(Overlays, ATildeStaysOnTheLineOfTheWordBeforeIt) {
    // U+2060 is the word joiner, which forbids a line break at its place.
    const QChar joiner(0x2060);
    const struct {
        QString in, out;
    } cases[] = {
        {"明天再来吧~", QStringLiteral("明天再来吧") + joiner + "~"},
        {"续命～", QStringLiteral("续命") + joiner + QChar(0xFF5E)},
        {"~开头", "~开头"},                 // nothing before it
        {"a ~ b", "a ~ b"},                 // after a space a line may start with it
        {"没有波浪线。", "没有波浪线。"},
        {"再来~~", QStringLiteral("再来") + joiner + "~" + joiner + "~"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StaticDialog::keepTogether(c.in), c.out) << c.in.toStdString();
    // Applying keepTogether twice gives the same text as once, so a body that already has the
    // joiners is not changed again.
    EXPECT_EQ(StaticDialog::keepTogether(StaticDialog::keepTogether("吧~")), StaticDialog::keepTogether("吧~"));
    DialogSpec spec = StaticDialog::standard("签到成功！", "签到成功，很遗憾本次没获得奖励，明天再来吧~");
    // toMap applies keepTogether to the body, so the overlay gets the joined text.
    EXPECT_EQ(StaticDialog::toMap(spec)["body"], StaticDialog::keepTogether(spec.body));

    // Laid out as the dialog lays out its body, at every width, "~" never begins a line.
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(14);
    const QString body = StaticDialog::keepTogether(spec.body);
    // Every width from 60 to 400 px is laid out the way the dialog wraps, and each line after the
    // first is checked for a tilde at its start.
    for (int width = 60; width <= 400; ++width) {
        QTextLayout layout(body, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(width);
        layout.endLayout();
        for (int i = 1; i < layout.lineCount(); ++i)
            EXPECT_NE(body.at(layout.lineAt(i).textStart()), QLatin1Char('~')) << "width " << width;
    }
}

// A 200 kB payment address in a "could not open" toast or a dialog body is cut before the overlay
// lays it out (whole, it made a toast 36,000 pixels tall); what the dialog copies stays whole.
TEST(Overlays, LongTextsAreCutBeforeTheOverlayLaysThemOut) {
    const QString address = "https://pay.example/" + QString(200 * 1024, 'x');
    ToastModel toast;
    toast.show("支付链接唤起失败: " + address, 2000);
    // The text is cut to toastMaxChars and one more character, the ellipsis, is added.
    EXPECT_EQ(toast.text().size(), Tools::toastMaxChars + 1);
    EXPECT_TRUE(toast.text().startsWith("支付链接唤起失败: https://pay.example/x"));
    EXPECT_TRUE(toast.text().endsWith("…"));

    DialogSpec spec = StaticDialog::standard(address, address);
    spec.longPressCopyContent = address;
    const QVariantMap map = StaticDialog::toMap(spec);
    // Title and body are cut the same way against their own limits, while the copy content keeps
    // the whole 200 kB address.
    EXPECT_EQ(map["title"].toString().size(), StaticDialog::titleMaxChars + 1);
    EXPECT_EQ(map["body"].toString().size(), StaticDialog::bodyMaxChars + 1);
    EXPECT_EQ(map["copyContent"].toString(), address);
    // Texts within the limits are left as they are.
    EXPECT_EQ(StaticDialog::toMap(StaticDialog::standard("标题", "正文"))["body"], "正文");
}

TEST(Overlays, ToastShowsTheNewestTextAndIgnoresEmptyOnes) {
    ToastModel toast;
    // An empty text is ignored and shows nothing.
    toast.show("", 2000);
    EXPECT_FALSE(toast.isVisible());
    // A second text replaces the first rather than queueing behind it.
    toast.show("请先选择节点", 2000);
    toast.show("暂无可用节点", 2000);
    EXPECT_TRUE(toast.isVisible());
    EXPECT_EQ(toast.text(), "暂无可用节点");
    toast.dismiss();
    EXPECT_FALSE(toast.isVisible());

    // LoadingModel shows and hides on direct calls, with nothing timed.
    LoadingModel loading;
    loading.show("加载中");
    EXPECT_TRUE(loading.isShowing());
    loading.hide();
    EXPECT_FALSE(loading.isShowing());
}
