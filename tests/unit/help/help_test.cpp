// The FAQ's opening state, its panels and copying; the web page's navigation rules, its loading
// cover and indicator on a manual clock.

#include "platform/SystemServices.h"
#include "support/TestWorld.h"
#include "widgets/misc/faq/FaqAction.h"
#include "widgets/misc/faq/FaqPage.h"
#include "widgets/misc/faq/FaqReducer.h"
#include "widgets/misc/webview/WebviewAction.h"
#include "widgets/misc/webview/WebviewEffect.h"
#include "widgets/misc/webview/WebviewPage.h"

#include <gtest/gtest.h>

namespace {

QVariantList groups(const QList<int> &questionsPerGroup) {
    QVariantList list;
    for (int g = 0; g < questionsPerGroup.size(); ++g) {
        QVariantList questions;
        for (int q = 0; q < questionsPerGroup[g]; ++q)
            questions << QVariantMap{{"question", QString("Q%1.%2").arg(g).arg(q)},
                                     {"answer", QString("A%1.%2").arg(g).arg(q)}};
        list << QVariantMap{{"name", QString("G%1").arg(g)}, {"list", questions}};
    }
    return list;
}

// The index of the unfolded questions of each group.
QList<QList<int>> unfolded(const FaqState &s) {
    QList<QList<int>> out;
    for (const FaqGroupState &g : s.groups) {
        QList<int> open;
        for (const FaqItemState &i : g.items)
            if (i.isExpanded)
                open << i.index;
        out << open;
    }
    return out;
}

} // namespace

TEST(Faq, OpeningTabAndQuestionFromTheRoute) {
    struct Case {
        const char *name;
        QList<int> sizes;
        int category, child;
        int tab;
        QList<QList<int>> open;
    };
    const Case cases[] = {
        {"no parameters", {2, 3, 2}, 0, 0, 0, {{0}, {0}, {0}}},
        {"third tab, second question", {2, 3, 2}, 2, 1, 2, {{0}, {0}, {1}}},
        {"beyond the last group and question", {2, 3, 2}, 7, 9, 2, {{0}, {0}, {1}}},
        {"negative values", {2, 3}, -3, -1, 0, {{0}, {0}}},
        {"an empty group", {0, 2}, 0, 0, 0, {{}, {0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FaqState s = initialFaqState(groups(c.sizes), c.category, c.child);
        EXPECT_EQ(s.initialTab, c.tab);
        EXPECT_EQ(s.currentTab, c.tab);
        EXPECT_EQ(unfolded(s), c.open);
    }

    // Eleven groups: ten tabs. Records that are not maps are left out.
    QVariantList eleven = groups({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    eleven.insert(3, QString("not a group"));
    const FaqState ten = initialFaqState(eleven, 12, 0);
    ASSERT_EQ(ten.groups.size(), 10);
    EXPECT_EQ(ten.groups[9].name, "G9");
    EXPECT_EQ(ten.initialTab, 9);

    EXPECT_TRUE(initialFaqState({}, 2, 1).groups.isEmpty());
}

TEST(Faq, RowsCornersAndColours) {
    const FaqState s = initialFaqState(groups({1, 3}), 0, 0);
    // A single question rounds all four corners; a longer card its first row's top and its last
    // row's bottom.
    const QVariantMap single = FaqLook::rows(s.groups[0])[0].toMap()["corners"].toMap();
    for (const char *corner : {"topLeft", "topRight", "bottomLeft", "bottomRight"})
        EXPECT_GT(single[corner].toDouble(), 0) << corner;
    const QVariantList three = FaqLook::rows(s.groups[1]);
    EXPECT_GT(three[0].toMap()["corners"].toMap()["topLeft"].toDouble(), 0);
    EXPECT_EQ(three[0].toMap()["corners"].toMap()["bottomLeft"].toDouble(), 0);
    EXPECT_EQ(three[1].toMap()["corners"].toMap()["topLeft"].toDouble(), 0);
    EXPECT_GT(three[2].toMap()["corners"].toMap()["bottomRight"].toDouble(), 0);
    EXPECT_EQ(three[1].toMap()["question"], "Q1.1");

    EXPECT_EQ(FaqLook::tabLabelColor(true, false), QColor::fromRgba(0xFFF79900));
    EXPECT_EQ(FaqLook::tabLabelColor(false, false), QColor::fromRgba(0xFF636363));
    EXPECT_EQ(FaqLook::answerColor(false), QColor::fromRgba(0xFF424242));
    EXPECT_NE(FaqLook::answerColor(true), FaqLook::answerColor(false));
}

TEST(Faq, PanelsTabsAndCopy) {
    TestWorld w;
    w.session.update([](SessionData &d) { d.faqGroups = groups({2, 3, 2}); });
    MiscFaqPage page(w.env, RouteParams{{"category", {"2"}}, {"child", {"1"}}});
    page.start();
    EXPECT_EQ(unfolded(page.state()), (QList<QList<int>>{{0}, {0}, {1}}));

    // Each panel on its own: several may be open; a stale or unknown row changes nothing.
    page.dispatch(FaqActionCreator::toggleExpand(1, 2, false));
    page.dispatch(FaqActionCreator::toggleExpand(2, 1, true));
    page.dispatch(FaqActionCreator::toggleExpand(5, 0, false));
    page.dispatch(FaqActionCreator::toggleExpand(0, 9, false));
    EXPECT_EQ(unfolded(page.state()), (QList<QList<int>>{{0}, {0, 2}, {}}));

    page.dispatch(FaqActionCreator::selectTab(1));
    EXPECT_EQ(page.state().currentTab, 1);
    page.dispatch(FaqActionCreator::selectTab(3));
    EXPECT_EQ(page.state().currentTab, 1);

    page.dispatch(FaqActionCreator::copyAnswer(1, 2));
    EXPECT_EQ(w.clipboard.text, "A1.2");
    EXPECT_EQ(w.toast.texts.value(0), "已复制");
    // A question without an answer copies an empty text.
    w.clipboard.text = "before";
    page.dispatch(FaqActionCreator::copyAnswer(4, 0));
    EXPECT_EQ(w.clipboard.text, "");
    page.dispose();
}

TEST(Webview, NavigationRules) {
    using namespace WebviewNavigationRule;
    struct Case {
        const char *url;
        bool mainFrame;
        Kind kind;
        const char *handed;
    };
    const Case cases[] = {
        {"https://example.com/a?b=1", true, Kind::load, ""},
        {"http://127.0.0.1:8080/", true, Kind::load, ""},
        {"http://127.0.0.1:8080/", false, Kind::load, ""},
        {"wcsbrowserhttps://example.com/pay", true, Kind::handOver, "https://example.com/pay"},
        {"tel:10086", true, Kind::handOver, "tel:10086"},
        {"weixin://dl/business/?t=abc", true, Kind::handOver, "weixin://dl/business/?t=abc"},
        {"tel:10086", false, Kind::refuse, ""},
        {"file:///etc/passwd", true, Kind::refuse, ""},
        {"wcsbrowserfile:///etc/passwd", true, Kind::refuse, ""},
        {"javascript:alert(1)", true, Kind::refuse, ""},
        {"data:text/html,<b>x</b>", true, Kind::refuse, ""},
        {"smb://host/share", true, Kind::refuse, ""},
        {"no scheme at all", true, Kind::refuse, ""},
        {"", true, Kind::refuse, ""},
        {"https://", true, Kind::refuse, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        const Decision d = decide(QString::fromUtf8(c.url), c.mainFrame);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.address, QString::fromUtf8(c.handed));
    }
    EXPECT_TRUE(loadable("https://example.com"));
    EXPECT_FALSE(loadable("file:///etc/passwd"));
    EXPECT_FALSE(loadable("httpx://example.com"));
}

TEST(Webview, TitleCoverAndIndicator) {
    TestWorld w;
    // No title: no title bar. An address that is no web page: nothing loads, no cover.
    {
        MiscWebviewPage page(w.env, RouteParams{{"url", {"file:///etc/passwd"}}});
        WebviewStore store(&page);
        EXPECT_FALSE(store.showTitleBar());
        EXPECT_FALSE(store.loadable());
        EXPECT_FALSE(store.showLoading());
        EXPECT_TRUE(store.url().isEmpty());
    }
    MiscWebviewPage page(w.env, RouteParams{{"url", {"https://example.com/help"}}, {"title", {"帮助"}}});
    WebviewStore store(&page);
    page.start();
    EXPECT_TRUE(store.showTitleBar());
    EXPECT_EQ(store.title(), "帮助");
    EXPECT_TRUE(store.showLoading());

    // The first load is under the cover: no indicator for it. The cover goes 3 s after the first
    // start even when the page never finishes, and never comes back.
    EXPECT_TRUE(store.navigate("https://example.com/help", true, true));
    EXPECT_EQ(w.loading.shows, 0);
    store.pageStarted();
    w.clock.advance(2999);
    EXPECT_TRUE(store.showLoading());
    w.clock.advance(1);
    EXPECT_FALSE(store.showLoading());

    // A link the user follows: the indicator, closed at the page's end or after 3 s.
    EXPECT_TRUE(store.navigate("https://example.com/next", true, false));
    EXPECT_TRUE(w.loading.showing);
    EXPECT_EQ(w.loading.lastText, "加载中");
    store.pageStarted();
    store.pageFinished();
    EXPECT_FALSE(w.loading.showing);
    EXPECT_FALSE(store.showLoading());
    store.navigate("https://example.com/slow", true, false);
    w.clock.advance(3000);
    EXPECT_FALSE(w.loading.showing);
    store.navigate("https://example.com/broken", true, false);
    store.resourceError();
    EXPECT_FALSE(w.loading.showing);

    // Other applications' links go to the system through the URL opener and are not followed.
    EXPECT_FALSE(store.navigate("wcsbrowserhttps://example.com/pay", true, false));
    EXPECT_FALSE(store.navigate("tel:10086", true, false));
    EXPECT_FALSE(store.navigate("file:///etc/passwd", true, false));
    EXPECT_EQ(w.urlOpener.opened, (QStringList{"https://example.com/pay", "tel:10086"}));
    // Nothing can open it: nothing happens.
    w.urlOpener.failOpen = true;
    EXPECT_FALSE(store.navigate("mailto:help@example.com", true, false));
    page.dispose();
}

TEST(Webview, CoverFinishedFirst) {
    TestWorld w;
    MiscWebviewPage page(w.env, RouteParams{{"url", {"https://example.com/"}}});
    WebviewStore store(&page);
    page.start();
    store.pageStarted();
    store.pageFinished();
    EXPECT_FALSE(store.showLoading());
    // The indicator is the window's: a page that goes hides what it showed.
    store.navigate("https://example.com/next", true, false);
    page.dispose();
    EXPECT_FALSE(w.loading.showing);
}
