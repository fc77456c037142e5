// The user centre against the reference service over real HTTP: the message and rights lists
// page by page with the unread filter and the read marks kept in step with the bell; the traffic
// record; the user home's menu, bell and entries. The pure steps of the paged list and the answer
// readers are checked case by case, including answers of the wrong shape.

#include "NodeWorld.h"
#include "api/BillCalls.h"
#include "api/ListPage.h"
#include "common/Settings.h"
#include "main/RouteTable.h"
#include "routers/Navigator.h"
#include "widgets/misc/webview/WebviewPage.h"
#include "widgets/user/bill/BillPage.h"
#include "widgets/user/device_management/DeviceManagementPage.h"
#include "widgets/user/feedback/FeedbackAction.h"
#include "widgets/user/feedback/FeedbackEffect.h"
#include "widgets/user/feedback/FeedbackPage.h"
#include "widgets/user/feedback/FeedbackReducer.h"
#include "widgets/user/flow_records/FlowRecordsAction.h"
#include "widgets/user/flow_records/FlowRecordsPage.h"
#include "widgets/user/home/UserAction.h"
#include "widgets/user/home/UserHomePage.h"
#include "widgets/user/invite/InviteAction.h"
#include "widgets/user/invite/InvitePage.h"
#include "widgets/user/message/MessageAction.h"
#include "widgets/user/message/MessageEffect.h"
#include "widgets/user/message/MessagePage.h"
#include "widgets/user/shared/PagedLoad.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Holds one page for the length of a test: it builds the page from the world's environment and
// route parameters, starts it at once, and disposes of it in the destructor. Because disposal sits
// in the destructor, it also runs when an ASSERT returns from the test early.
template <class P> struct Opened {
    explicit Opened(NodeWorld &w, RouteParams params = {})
        : page(std::make_unique<P>(w.env, params)) {
        // Starting in the constructor means the page sends its first requests before the test's
        // first wait, so helpers like firstPageIn only have to wait for the answer.
        page->start();
    }
    // Scoping an Opened in a block closes the page at the block's end, which is how the
    // unread-filter test ends one visit before opening the next.
    ~Opened() { page->dispose(); }
    const auto &state() const { return page->state(); }
    void dispatch(const Action &a) const { page->dispatch(a); }
    std::unique_ptr<P> page;
};

// A world signed in with a device account the service just made; with `everyMessageUnread` the
// service starts from its seed with none of the 45 messages read, so the unread ones fill pages.
struct UserWorld : NodeWorld {
    // With the flag set, the service is swapped for one seeded with every message unread before
    // signing in; refresh() then signs in, and its result goes to `ok`, which each test asserts
    // before going on.
    explicit UserWorld(bool everyMessageUnread = false) {
        if (everyMessageUnread)
            useSeedWithoutReads();
        ok = refresh();
    }
    // Copies the seed with each message's is_read set to false, writes it into this world's
    // temporary folder, and restarts the service on it. The new service has its own base address,
    // so both the environment's override and the stored apiRootUrl are pointed at it; otherwise
    // requests would still go to the stopped server.
    void useSeedWithoutReads() {
        QFile in(QStringLiteral(POMAREL_SEED_FILE));
        in.open(QIODevice::ReadOnly);
        QJsonObject seed = QJsonDocument::fromJson(in.readAll()).object();
        QJsonArray messages;
        for (const QJsonValue &m : seed.value("messages").toArray()) {
            QJsonObject message = m.toObject();
            // insert replaces any is_read the seed already had, so a message that was read in the
            // seed is unread here as well.
            message.insert("is_read", false);
            messages.append(message);
        }
        seed.insert("messages", messages);
        // The file lives in seedDir, a member, so it stays on disk for as long as the world and
        // its service run.
        const QString file = seedDir.filePath("seed.json");
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(QJsonDocument(seed).toJson());
        out.close();
        DevServerOptions options;
        options.passwordHashIterations = 1000;
        options.threads = 8;
        options.logRequests = false;
        options.nodePort = 9;
        options.seedFile = file;
        // The old server stops before the new one is made and started.
        server->stop();
        server = std::make_unique<DevServer>(options);
        server->start();
        env.platform.apiRootOverride = server->baseUrl();
        global.setLocal(QStringLiteral("apiRootUrl"), server->baseUrl());
    }
    // Gives -1 when the session has no unread count, so a missing count can never equal an
    // expected count such as 45 or 44.
    qint64 unread() const { return session().unreadCount.value_or(-1); }
    const SessionData &session() const { return world.session.value(); }
    // Kept as a member so the rewritten seed outlives useSeedWithoutReads.
    QTemporaryDir seedDir;
    bool ok = false;
};

// Waits until no first-page request is running and at least one refresh has ended. Also checking
// refreshEnds means the wait cannot pass on a state where no first page has come back yet. The
// result is runUntil's, so callers wrap it in ASSERT_TRUE.
template <class S> bool firstPageIn(UserWorld &w, const Opened<S> &p) {
    return w.runUntil([&] { return !p.state().list.isInitRequesting && p.state().list.refreshEnds > 0; });
}

// Gives the ids as a set; comparing its size with the row count shows whether any message appears
// twice.
QSet<qint64> idsOf(const QList<MessageItem> &items) {
    QSet<qint64> ids;
    for (const MessageItem &m : items)
        ids.insert(m.messageId);
    return ids;
}

// One message row as the list reader takes it: an id, a title "t" plus the id, and unread.
QVariantMap record(qint64 id) {
    return {{"message_id", id}, {"title", QStringLiteral("t%1").arg(id)}, {"is_read", false}};
}

// Builds an answer page from ids. `served` is how many rows the service sent, and it defaults to
// the number of ids. A larger value stands for rows that could not be used. For example, pageOf(9,
// {1, 2}, 3) holds two rows but moves the next offset on by 3.
ListPage pageOf(qint64 total, QList<qint64> ids, int served = -1) {
    ListPage p;
    p.total = total;
    for (qint64 id : ids)
        p.rows << record(id);
    p.served = served < 0 ? int(ids.size()) : served;
    return p;
}

// Flattens every card's rows into their titles in order, so a whole menu can be compared as a
// single list.
QStringList rowTitles(const QVariantList &cards) {
    QStringList titles;
    for (const QVariant &c : cards)
        for (const QVariant &r : c.toMap().value("rows").toList())
            titles << r.toMap().value("title").toString();
    return titles;
}

} // namespace

// ---- The paged list, step by step -------------------------------------------------------------

TEST(PagedList, AppendingPagesKeepsEveryRowOnceAndMarksTheLast) {
    using L = PagedList<MessageItem>;
    // Each case gives the pages in answer order, the ids expected to remain, the expected end
    // flag, and the offset of the next request.
    struct Case {
        const char *name;
        QList<ListPage> pages;
        QList<qint64> ids;
        bool noMore;
        int nextOffset;
    };
    // Worked traces. "two full pages": 3 + 2 rows against a total of 45 leaves the offset at 5,
    // with more data to come. "a repeated row": id 3 is kept once, yet the offset is 3 + 2 = 5,
    // because the offset follows served rows, not kept rows. "unusable rows": served counts 3 + 1
    // give an offset of 4 while only ids 1, 2 and 4 are kept.
    const Case cases[] = {
        {"two full pages of 45", {pageOf(45, {1, 2, 3}), pageOf(45, {4, 5})}, {1, 2, 3, 4, 5}, false, 5},
        {"the last page reaches the total", {pageOf(4, {1, 2}), pageOf(4, {3, 4})}, {1, 2, 3, 4}, true, 4},
        // A row that moved down the service's list because a new one arrived is not shown twice.
        {"a repeated row", {pageOf(9, {1, 2, 3}), pageOf(9, {3, 4})}, {1, 2, 3, 4}, false, 5},
        // Rows that are not objects count where the next page starts, so nothing is skipped.
        {"unusable rows", {pageOf(9, {1, 2}, 3), pageOf(9, {4}, 1)}, {1, 2, 4}, false, 4},
        // An empty page while the total says more ends the list instead of asking forever.
        {"an empty further page", {pageOf(9, {1, 2}), pageOf(9, {})}, {1, 2}, true, 2},
        {"nothing at all", {pageOf(0, {})}, {}, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The reload is request 1, and each PageLoad carries 1, so every answer here belongs to
        // the current request; StaleAnswersRefusalsAndDetails shows that an answer with an older
        // number is dropped.
        L list = Paging::initRequesting(L{}, 1);
        list = Paging::firstPageLoaded(list, PageLoad{1, c.pages[0]});
        for (qsizetype i = 1; i < c.pages.size(); ++i)
            list = Paging::morePageLoaded(Paging::loadingMore(list, true), PageLoad{1, c.pages[i]});
        QList<qint64> ids;
        for (const MessageItem &m : list.items) {
            ids << m.messageId;
            // Each kept row's index must equal its position, and only the final row may carry
            // isUiLast, checked for each case after all its pages.
            EXPECT_EQ(m.index, ids.size() - 1);
            EXPECT_EQ(m.isUiLast, ids.size() == list.items.size());
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(list.noMoreData, c.noMore);
        EXPECT_EQ(list.nextOffset(), c.nextOffset);
        EXPECT_FALSE(list.isLoadingMore);
        EXPECT_FALSE(list.isInitRequesting);
    }
}

// Bills carry no id: a row is named by all it says. A service that answers every offset with the
// same rows adds nothing on the next pull; twins within one answer are two records and both stay.
TEST(PagedList, BillsWithoutAnIdAreShownOnceByWhatTheySay) {
    using L = PagedList<BillItem>;
    // A bill has no id field, so rows are told apart only by their contents.
    auto bill = [](const QString &title) {
        return QVariantMap{{"title", title}, {"vip_time_change", 86400}, {"time_insert_text", "2024-05-01 10:00"}};
    };
    auto page = [&](qint64 total, const QStringList &titles) {
        ListPage p;
        p.total = total;
        for (const QString &t : titles)
            p.rows << bill(t);
        p.served = int(titles.size());
        return p;
    };
    const QStringList ten{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    struct Case {
        const char *name;
        QList<ListPage> pages;
        QStringList titles;
    };
    // Traces. Ten rows answered on six pulls stay ten. Within one answer, two identical rows are
    // both kept, and when the same answer comes again it adds nothing. In "twins, then one of them
    // again", a, b, a then a, c keeps a, b, a, c: the second answer's a matches a row already
    // shown. "a " with a trailing space counts as a different row.
    const Case cases[] = {
        {"the same ten rows on six pulls", QList<ListPage>(6, page(60, ten)), ten},
        {"a row that moved down", {page(5, {"a", "b", "c"}), page(5, {"c", "d"})}, {"a", "b", "c", "d"}},
        {"twins within one answer", {page(9, {"a", "a", "b"}), page(9, {"a", "a", "b"})}, {"a", "a", "b"}},
        {"twins, then one of them again", {page(9, {"a", "b", "a"}), page(9, {"a", "c"})}, {"a", "b", "a", "c"}},
        {"a row that differs in one field", {page(9, {"a"}), page(9, {"a "})}, {"a", "a "}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        L list = Paging::firstPageLoaded(Paging::initRequesting(L{}, 1), PageLoad{1, c.pages[0]});
        for (qsizetype i = 1; i < c.pages.size(); ++i)
            list = Paging::morePageLoaded(Paging::loadingMore(list, true), PageLoad{1, c.pages[i]});
        QStringList titles;
        for (const BillItem &b : list.items) {
            titles << b.row.value("title").toString();
            EXPECT_EQ(b.index, titles.size() - 1);
            EXPECT_EQ(b.isUiLast, titles.size() == list.items.size());
        }
        EXPECT_EQ(titles, c.titles);
    }
}

TEST(PagedList, StaleAnswersRefusalsAndDetails) {
    using L = PagedList<MessageItem>;
    // Two rows out of a total of 45, so further pages remain.
    L list = Paging::firstPageLoaded(Paging::initRequesting(L{}, 1), PageLoad{1, pageOf(45, {1, 2})});
    // Detail rows are toggled by list position; position 1 is the second row.
    list = Paging::toggleDetail(list, 1);
    EXPECT_TRUE(list.items[1].showDetail);
    // A position outside the list gives back the list unchanged.
    EXPECT_EQ(Paging::toggleDetail(list, 7), list); // no such row

    // A further page asked before a reload answers after it: dropped.
    const L reloading = Paging::initRequesting(Paging::loadingMore(list, true), 2);
    EXPECT_FALSE(reloading.isLoadingMore);
    // The further page that answers now is dropped whole, so the result equals the reloading list.
    EXPECT_EQ(Paging::morePageLoaded(reloading, PageLoad{1, pageOf(45, {3})}), reloading);
    // So is the answer of an older reload.
    EXPECT_EQ(Paging::firstPageLoaded(reloading, PageLoad{1, pageOf(45, {9})}), reloading);

    // A refused further page keeps the rows and the offset; the detail stays open.
    const L refused = Paging::morePageLoaded(Paging::loadingMore(list, true), PageLoad{1, std::nullopt});
    EXPECT_EQ(refused.items, list.items);
    EXPECT_FALSE(refused.isLoadingMore);
    // A refused first page empties the list (the reload button shows).
    const L empty = Paging::firstPageLoaded(reloading, PageLoad{2, std::nullopt});
    EXPECT_TRUE(empty.items.isEmpty());
    // The list body reads "empty" once a first page is refused and "loading" again as soon as
    // another reload starts.
    EXPECT_EQ(PagedLoad::body(empty), "empty");
    EXPECT_EQ(PagedLoad::body(Paging::initRequesting(empty, 3)), "loading");
    // The footer status is 0 while idle and 2 while a further page is loading.
    EXPECT_EQ(PagedLoad::footerStatus(list), 0);
    EXPECT_EQ(PagedLoad::footerStatus(Paging::loadingMore(list, true)), 2);
}

// A page is read only when total is a non-negative whole number and rows is a list; no other shape
// is converted.
TEST(ListPageReader, AnswersOfTheWrongShapeAreNotPages) {
    struct Case {
        const char *name;
        QVariant data;
        bool page;
        int usable;
    };
    // Four rows of which only the two objects are usable; served still counts all four, which
    // keeps the next offset in step with the service.
    const QVariantList rows{QVariantMap{{"message_id", 1}}, 7, QVariant(), QVariantMap{{"message_id", 2}}};
    const Case cases[] = {
        {"good", QVariantMap{{"total", 4}, {"rows", rows}}, true, 2},
        {"total as text", QVariantMap{{"total", "4"}, {"rows", rows}}, false, 0},
        {"fractional total", QVariantMap{{"total", 4.5}, {"rows", rows}}, false, 0},
        {"negative total", QVariantMap{{"total", -1}, {"rows", rows}}, false, 0},
        {"rows not a list", QVariantMap{{"total", 4}, {"rows", QVariantMap()}}, false, 0},
        {"no rows", QVariantMap{{"total", 4}}, false, 0},
        {"data null", QVariant(), false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each answer is wrapped as the service sends it, with code 0 and the case's data.
        const auto page = ListPageReader::read({{"code", 0}, {"data", c.data}});
        ASSERT_EQ(page.has_value(), c.page);
        if (page) {
            EXPECT_EQ(page->rows.size(), c.usable);
            EXPECT_EQ(page->served, 4);
        }
    }
}

// ---- Messages against the service -------------------------------------------------------------

TEST(Messages, PagesOfTwentyUntilNoMore) {
    // All 45 seeded messages start unread, and pages of 20 give 20, 40 and then 45 rows.
    UserWorld w(true);
    ASSERT_TRUE(w.ok);
    Opened<UserMessagePage> p(w);
    ASSERT_TRUE(firstPageIn(w, p));
    EXPECT_EQ(p.state().list.items.size(), 20);
    EXPECT_EQ(p.state().list.total, 45);
    EXPECT_EQ(p.state().unreadCount, 45);
    for (int expected : {40, 45}) {
        p.dispatch(PagedListActionCreator::loadMore());
        ASSERT_TRUE(w.runUntil([&] { return !p.state().list.isLoadingMore; }));
        EXPECT_EQ(p.state().list.items.size(), expected);
    }
    EXPECT_TRUE(p.state().list.noMoreData);
    EXPECT_EQ(idsOf(p.state().list.items).size(), 45);
    EXPECT_TRUE(p.state().list.items.last().isUiLast);
    // No more pages are asked for.
    p.dispatch(PagedListActionCreator::loadMore());
    EXPECT_FALSE(p.state().list.isLoadingMore);
}

TEST(Messages, ReadingOneKeepsTheBellTheListAndTheServiceInStep) {
    UserWorld w(true);
    ASSERT_TRUE(w.ok);
    ASSERT_EQ(w.unread(), 45);
    Opened<UserMessagePage> p(w);
    ASSERT_TRUE(firstPageIn(w, p));

    // setRead takes a list position; here it marks the fourth row read.
    p.dispatch(MessageActionCreator::setRead(3));
    // Waiting on the row also covers the bell, because the session count and the page's own count
    // must have dropped together from 45 to 44.
    ASSERT_TRUE(w.runUntil([&] { return p.state().list.items[3].isRead; }));
    EXPECT_EQ(w.unread(), 44);
    EXPECT_EQ(p.state().unreadCount, 44);
    // A read row asks nothing more.
    p.dispatch(MessageActionCreator::setRead(3));
    w.settle(50);
    EXPECT_EQ(w.unread(), 44);

    // The service agrees: a fresh list counts 44 unread.
    Opened<UserMessagePage> again(w);
    ASSERT_TRUE(firstPageIn(w, again));
    EXPECT_EQ(again.state().unreadCount, 44);
    EXPECT_TRUE(again.state().list.items[3].isRead);
}

TEST(Messages, TheUnreadFilterIsRememberedAndSkipsNothingAfterReads) {
    UserWorld w(true);
    ASSERT_TRUE(w.ok);
    {
        Opened<UserMessagePage> p(w);
        ASSERT_TRUE(firstPageIn(w, p));
        // Read two on the first page, then look at unread ones only.
        for (int i : {0, 1}) {
            p.dispatch(MessageActionCreator::setRead(i));
            ASSERT_TRUE(w.runUntil([&] { return p.state().list.items[i].isRead; }));
        }
        // Switching the filter on reloads the list with unread messages only: 45 - 2 read = a
        // total of 43.
        p.dispatch(MessageActionCreator::setOnlyShowUnread(true));
        ASSERT_TRUE(w.runUntil([&] { return !p.state().list.isInitRequesting; }));
        EXPECT_TRUE(p.state().onlyShowUnread);
        EXPECT_EQ(p.state().list.total, 43);
    }
    // Once the first visit has closed, the filter choice is found in the user settings under
    // messageFilterSetting.
    EXPECT_TRUE(w.world.settings->getUser(messageFilterSetting).toBool());

    // The next visit starts filtered. Reading rows of the filtered list moves the service's
    // offsets; the pages that follow still bring every unread message exactly once.
    Opened<UserMessagePage> p(w);
    // Checked before the first page arrives, so the filter comes from the stored setting rather
    // than from an answer.
    EXPECT_TRUE(p.state().onlyShowUnread);
    ASSERT_TRUE(firstPageIn(w, p));
    const QSet<qint64> firstPage = idsOf(p.state().list.items);
    // Reading three rows takes them out of the service's unread list and shifts its offsets by
    // three. The loop then asserts that every further page adds rows, so it cannot spin, and it
    // ends holding all 43 distinct ids with the first page kept. The bell shows 45 - 2 - 3 = 40.
    for (int i : {4, 5, 6}) {
        p.dispatch(MessageActionCreator::setRead(i));
        ASSERT_TRUE(w.runUntil([&] { return p.state().list.items[i].isRead; }));
    }
    while (!p.state().list.noMoreData) {
        const auto before = p.state().list.items.size();
        p.dispatch(PagedListActionCreator::loadMore());
        ASSERT_TRUE(w.runUntil([&] { return !p.state().list.isLoadingMore; }));
        ASSERT_GT(p.state().list.items.size(), before);
    }
    EXPECT_EQ(p.state().list.items.size(), 43);
    EXPECT_EQ(idsOf(p.state().list.items).size(), 43);
    EXPECT_TRUE(idsOf(p.state().list.items).contains(firstPage));
    EXPECT_EQ(w.unread(), 40);
}

TEST(Messages, AllReadAfterTheQuestionOrNotAtAll) {
    UserWorld w(true);
    ASSERT_TRUE(w.ok);
    Opened<UserMessagePage> p(w);
    ASSERT_TRUE(firstPageIn(w, p));

    // Cancelled: nothing is sent.
    w.world.dialogs.autoPress.push_back("cancel");
    p.dispatch(MessageActionCreator::setAllRead());
    w.settle(50);
    ASSERT_EQ(w.world.dialogs.shown.size(), 1);
    // The question's title carries the current unread count, here 45.
    EXPECT_EQ(w.world.dialogs.shown[0].title, "全部已读(45)");
    EXPECT_EQ(w.world.dialogs.shown[0].okText, "是的");
    EXPECT_EQ(w.unread(), 45);

    // Noting refreshEnds first lets the wait below see that a new reload has finished after the
    // all-read call.
    const int reloads = p.state().list.refreshEnds;
    w.world.dialogs.autoPress.push_back("ok");
    p.dispatch(MessageActionCreator::setAllRead());
    ASSERT_TRUE(w.runUntil([&] { return p.state().list.refreshEnds > reloads && !p.state().list.isInitRequesting; }));
    EXPECT_EQ(w.unread(), 0);
    EXPECT_EQ(p.state().unreadCount, 0);
    // The state flag stays true, yet MessageLook disables the button because nothing is unread.
    EXPECT_TRUE(p.state().allReadButtonEnabled);
    EXPECT_FALSE(MessageLook::allReadEnabled(p.state()));
    for (const MessageItem &m : p.state().list.items)
        EXPECT_TRUE(m.isRead);
    // With nothing unread the button asks nothing.
    p.dispatch(MessageActionCreator::setAllRead());
    EXPECT_EQ(w.world.dialogs.shown.size(), 2);
}

TEST(Messages, AServiceThatFailsLeavesTheListAsItWas) {
    UserWorld w(true);
    ASSERT_TRUE(w.ok);
    Opened<UserMessagePage> p(w);
    ASSERT_TRUE(firstPageIn(w, p));
    const auto rows = p.state().list.items;

    DevFault broken;
    // A body with wrong types is read as no page, so the rows stay as they were and noMoreData
    // stays false, which lets a later pull try again.
    broken.body = DevFault::Body::wrongTypes;
    w.server->setFault("/user/message/list", broken);
    p.dispatch(PagedListActionCreator::loadMore());
    ASSERT_TRUE(w.runUntil([&] { return !p.state().list.isLoadingMore; }));
    EXPECT_EQ(p.state().list.items, rows);
    EXPECT_FALSE(p.state().list.noMoreData);

    // A failed read leaves the row unread and says nothing.
    DevFault down;
    down.httpStatus = 500;
    w.server->setFault("/user/message/set-one-read", down);
    const int toasts = int(w.world.toast.texts.size());
    p.dispatch(MessageActionCreator::setRead(0));
    // The predicate is never true, so this only runs the event loop for a while; its result is
    // ignored.
    w.runUntil([] { return false; }, 10, 300);
    EXPECT_FALSE(p.state().list.items[0].isRead);
    EXPECT_EQ(w.unread(), 45);
    EXPECT_EQ(w.world.toast.texts.size(), toasts);

    // A reload that fails shows the reload button.
    w.server->setFault("/user/message/list", down);
    p.dispatch(PagedListActionCreator::initRequest());
    ASSERT_TRUE(w.runUntil([&] { return !p.state().list.isInitRequesting; }));
    EXPECT_EQ(PagedLoad::body(p.state().list), "empty");
}

// ---- Rights and traffic records ---------------------------------------------------------------

TEST(Bills, PagesTheSummaryAndDetails) {
    // The rights list pages as 20 + 20 + 5 = 45 rows, and its summary is shown as five cells.
    UserWorld w;
    ASSERT_TRUE(w.ok);
    Opened<UserBillListPage> p(w);
    ASSERT_TRUE(firstPageIn(w, p));
    EXPECT_EQ(p.state().list.items.size(), 20);
    const QVariantList cells = BillLook::summaryCells(p.state().summary);
    ASSERT_EQ(cells.size(), 5);
    EXPECT_EQ(cells[0].toMap().value("label"), "签到天数");
    EXPECT_NE(cells[0].toMap().value("value"), "暂无");
    const QVariantMap summary = p.state().summary;

    // Row 2's detail is opened before more pages load, to show that appending pages keeps it open.
    p.dispatch(PagedListActionCreator::toggleDetail(2));
    for (int i = 0; i < 2; ++i) {
        p.dispatch(PagedListActionCreator::loadMore());
        ASSERT_TRUE(w.runUntil([&] { return !p.state().list.isLoadingMore; }));
    }
    EXPECT_EQ(p.state().list.items.size(), 45);
    EXPECT_TRUE(p.state().list.noMoreData);
    // Later pages say their summary is not new: the first one stays; the open row stays open.
    EXPECT_EQ(p.state().summary, summary);
    EXPECT_TRUE(p.state().list.items[2].showDetail);

    // Pull-down replaces the list with the first page.
    p.dispatch(PagedListActionCreator::initRequest());
    ASSERT_TRUE(w.runUntil([&] { return !p.state().list.isInitRequesting; }));
    EXPECT_EQ(p.state().list.items.size(), 20);
    EXPECT_FALSE(p.state().list.noMoreData);
}

TEST(Bills, LooksOfARowAndAnEmptySummary) {
    // With an empty summary, every cell shows the same placeholder text.
    for (const QVariant &cell : BillLook::summaryCells({}))
        EXPECT_EQ(cell.toMap().value("value"), "暂无");
    struct Case {
        QVariantMap row;
        const char *change;
        bool gained;
    };
    // changeText is the change text in brackets when it is a non-empty string, and empty
    // otherwise. changeGained holds only when vip_time_change is a positive number. So the third
    // case gains with no text (5 > 0), and the fourth, with a list as text and "many" as amount,
    // does neither.
    const Case cases[] = {
        {{{"title", "签到"}, {"vip_time_change_text", "+1天"}, {"vip_time_change", 86400}}, "(+1天)", true},
        {{{"title", "退款"}, {"vip_time_change_text", "-3天"}, {"vip_time_change", -3}}, "(-3天)", false},
        {{{"title", "购买"}, {"vip_time_change_text", ""}, {"vip_time_change", 5}}, "", true},
        {{{"title", "坏数据"}, {"vip_time_change_text", QVariantList{}}, {"vip_time_change", "many"}}, "", false},
    };
    for (const Case &c : cases) {
        const QVariantMap row = BillLook::row(BillItem{.row = c.row});
        EXPECT_EQ(row.value("changeText").toString(), QString::fromUtf8(c.change));
        EXPECT_EQ(row.value("changeGained").toBool(), c.gained);
    }
}

TEST(FlowRecords, AmountsInGigabytes) {
    struct Case {
        QVariant amount;
        const char *text;
        bool emphasised;
    };
    // Amounts show with two decimals. The text "12" and null both read as 0. Emphasis goes by the
    // raw amount at 1 or more, not by the rounded text: 0.999 shows "1.00GB" but is not
    // emphasised, while exactly 1 is.
    const Case cases[] = {
        {1.5, "1.50GB", true},    {0.034, "0.03GB", false}, {0.999, "1.00GB", false},
        {1, "1.00GB", true},      {0, "0.00GB", false},      {"12", "0.00GB", false},
        {QVariant(), "0.00GB", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FlowRecordsLook::gbText(c.amount), QString::fromUtf8(c.text));
        EXPECT_EQ(FlowRecordsLook::emphasised(c.amount), c.emphasised);
    }
}

TEST(FlowRecords, DaysFromTheServiceAndBrokenAnswers) {
    UserWorld w;
    ASSERT_TRUE(w.ok);
    Opened<UserFlowRecordsPage> p(w);
    // The page asks for its record when it starts; the wait ends once days have arrived.
    ASSERT_TRUE(w.runUntil([&] { return !p.state().dailyData.isEmpty(); }));
    EXPECT_EQ(p.state().dailyData.size(), 5);
    EXPECT_FALSE(p.state().hintText.isEmpty());
    // Only the day toggled by position, here 1, reads as expanded in the look.
    p.dispatch(FlowRecordsActionCreator::toggleTitleExpand(1));
    QVariantList days = FlowRecordsLook::days(p.state());
    EXPECT_TRUE(days[1].toMap().value("expanded").toBool());
    EXPECT_FALSE(days[0].toMap().value("expanded").toBool());
    EXPECT_TRUE(days[1].toMap().value("countText").toString().endsWith("条记录"));

    // A null "daily_data" and days that are not objects read as no days; the notice stays.
    const QVariantMap data{{"hint_text", "说明"}, {"daily_data", QVariantList{7, QVariantMap{{"date_text", "d"}}}}};
    const auto record = BillCalls::readFlowRecord({{"code", 0}, {"data", data}});
    EXPECT_EQ(record.days.size(), 1);
    const QVariantMap nullDays{{"daily_data", QVariant()}};
    // An answer with no code and a null daily_data gives zero days.
    EXPECT_EQ(BillCalls::readFlowRecord({{"data", nullDays}}).days.size(), 0);

    // A failed reload keeps the days shown.
    DevFault down;
    down.httpStatus = 500;
    w.server->setFault("/user/flow/get-overall-record", down);
    p.dispatch(FlowRecordsActionCreator::initRequest());
    ASSERT_TRUE(w.runUntil([&] { return !p.state().isInitRequesting; }));
    EXPECT_EQ(p.state().dailyData.size(), 5);
}

// ---- The user home ----------------------------------------------------------------------------

TEST(UserHome, MenuRowsFollowTheSwitchesAndTheSignIn) {
    // Every menu switch is on, so only the sign-in state, the links and the entries decide which
    // rows appear.
    SessionData s;
    s.uiVisible = {{"mine_invite_friend", true}, {"mine_vip_time_bill", true},  {"mine_entry_faq", true},
                   {"mine_entry_feedback", true}, {"mine_entry_account_bind", true},
                   {"mine_device_management", true}, {"mine_change_password", true},
                   {"mine_account_change", true},  {"mine_entry_about", true},   {"mine_update_version", true},
                   {"mine_other_download", true}};
    const QVariantMap entry{{"title", "教程"}, {"jump_type", "IN_APP_WEB_URL"}, {"jump_target", "http://x/"}};
    // Of the prefix list, only the first entry becomes a row; the number and the entry with an
    // empty title add none. agent_data with a target is shown, vip_apple_id with an empty target
    // is not, and the suffix entry is shown.
    s.pageLinks = {{"downloads", "http://d/"}, {"about", "http://a/"},
                   {"me_menu", QVariantMap{{"prefix_list", QVariantList{entry, 3, QVariantMap{{"title", ""}}}},
                                           {"agent_data", QVariantMap{{"title", "代理"}, {"jump_target", "http://g/"}}},
                                           {"vip_apple_id", QVariantMap{{"title", "ID"}, {"jump_target", ""}}},
                                           {"suffix_list", QVariantList{QVariantMap{{"title", "官网"}}}}}}};
    const QStringList all{"教程", "代理", "好友邀请", "权益记录", "常见问题", "问题反馈", "账号绑定", "设备管理",
                          "密码修改", "账号切换", "关于我们", "版本更新", "下载移动端", "官网"};
    // An email given as a string counts as signed in; giving it as a number below counts as signed
    // out.
    s.local = {{"user", QVariantMap{{"email", "a@b.cn"}}}};
    EXPECT_EQ(rowTitles(UserHomeLook::cards(s)), all);

    // Not signed in: invite, FAQ, about, version, download and the suffix stay.
    s.local = {{"user", QVariantMap{{"email", 5}}}};
    EXPECT_EQ(rowTitles(UserHomeLook::cards(s)),
              QStringList({"好友邀请", "常见问题", "关于我们", "版本更新", "下载移动端", "官网"}));
    // Without a download address the whole card goes.
    s.pageLinks.remove("downloads");
    EXPECT_EQ(rowTitles(UserHomeLook::cards(s)), QStringList({"好友邀请", "常见问题", "官网"}));
    // Nothing switched on and no entries: no card at all.
    EXPECT_TRUE(UserHomeLook::cards(SessionData{}).isEmpty());
}

TEST(UserHome, BadgeVersionAndAddresses) {
    // Counts of 0 or below show no badge, and anything above 99 shows "99+".
    const std::pair<qint64, const char *> badges[] = {{0, ""}, {-3, ""}, {1, "1"}, {99, "99"}, {100, "99+"}};
    for (const auto &[count, text] : badges)
        EXPECT_EQ(UserHomeLook::badgeText(count), QString::fromUtf8(text));

    EXPECT_FALSE(UserHomeLook::versionDialog({}).has_value());
    // need_update must be a true boolean; the text "true" does not count.
    EXPECT_FALSE(UserHomeLook::versionDialog({{"need_update", "true"}}).has_value());
    const auto spec = UserHomeLook::versionDialog(
        {{"need_update", true}, {"version_name", "1.1.0"}, {"update_text", "修复"}, {"jump_target", "http://x/"}});
    ASSERT_TRUE(spec.has_value());
    EXPECT_EQ(spec->body, "最新版本v1.1.0，更新内容: \n修复");
    EXPECT_EQ(spec->yesText, "前往下载");
    EXPECT_EQ(spec->noText, "下次再说");

    // http and https need a host, and tg is accepted; file, javascript, smb, an empty address and
    // http without a host are refused.
    const std::pair<const char *, bool> addresses[] = {
        {"https://pomarel.example/a", true}, {"http://127.0.0.1:8/x", true}, {"tg://resolve?domain=x", true},
        {"file:///etc/passwd", false},       {"javascript:alert(1)", false}, {"", false},
        {"http:///nohost", false},           {"smb://host/share", false},
    };
    for (const auto &[address, ok] : addresses)
        EXPECT_EQ(UserHomeLook::openableAddress(QString::fromUtf8(address)), ok) << address;
}

TEST(UserHome, ServiceEntriesCopyOpenOrAreIgnored) {
    UserWorld w;
    ASSERT_TRUE(w.ok);
    Opened<UserHomePage> p(w);
    // Sends a service entry as a menu tap with the given jump type and target, then lets the event
    // loop run briefly.
    auto tap = [&](const char *type, const char *target) {
        p.dispatch(UserActionCreator::autoHandMenuTap(
            {{"title", "t"}, {"jump_type", QString::fromLatin1(type)}, {"jump_target", QString::fromUtf8(target)}}));
        w.settle(20);
    };
    tap("COPY_TEXT", "apple@id.cn");
    EXPECT_EQ(w.world.clipboard.text, "apple@id.cn");
    EXPECT_EQ(w.world.toast.texts.last(), "已复制: apple@id.cn");
    // An empty copy target leaves the clipboard holding the earlier text and only shows a toast.
    tap("COPY_TEXT", "");
    EXPECT_EQ(w.world.clipboard.text, "apple@id.cn");
    EXPECT_EQ(w.world.toast.texts.last(), "没有可复制的内容");

    tap("OUT_APP_WEB_URL", "https://pomarel.example/e");
    EXPECT_EQ(w.world.urlOpener.opened.last(), "https://pomarel.example/e");
    const auto opened = w.world.urlOpener.opened.size();
    // A refused address is never passed to the opener; the page reports a failure toast instead.
    tap("OUT_APP_WEB_URL", "file:///etc/passwd");
    EXPECT_EQ(w.world.urlOpener.opened.size(), opened);
    EXPECT_EQ(w.world.toast.texts.last(), "链接打开失败: file:///etc/passwd");
    // The opener fails on purpose here, and the same failure toast appears for an accepted
    // address.
    w.world.urlOpener.failOpen = true;
    tap("OUT_APP_WEB_URL", "https://pomarel.example/f");
    EXPECT_EQ(w.world.toast.texts.last(), "链接打开失败: https://pomarel.example/f");

    const auto toasts = w.world.toast.texts.size();
    // An unknown jump type is ignored: no toast is added.
    tap("SOMETHING_NEW", "x");
    EXPECT_EQ(w.world.toast.texts.size(), toasts);
}

// An in-app entry (a tutorial, the terms) opens the in-app web page with its title and address,
// on every platform; the system browser is not asked.
TEST(UserHome, InAppEntriesOpenTheInAppWebPage) {
    UserWorld w;
    ASSERT_TRUE(w.ok);
    Router router;
    // A real router and navigator, started on another route, give the in-app page something to go
    // back to; setting env.navigator lets the home page push onto it.
    Routes::configureRoutes(router);
    Navigator nav{w.env, router};
    nav.start(QStringLiteral("/user/device-management"));
    w.env.navigator = &nav;
    Opened<UserHomePage> p(w);
    // The address contains &, + and #, to show that it reaches the web page unchanged.
    const QString address = "https://pomarel.example/guide?a=1&b=2+3#top";
    p.dispatch(UserActionCreator::autoHandMenuTap(
        {{"title", "新手教程 & 条款"}, {"jump_type", "IN_APP_WEB_URL"}, {"jump_target", address}}));
    w.settle(20);
    EXPECT_EQ(nav.topPath(), "/misc/webview");
    const auto *web = dynamic_cast<MiscWebviewPage *>(nav.top());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->state().url, address);
    EXPECT_EQ(web->state().title, std::optional<QString>("新手教程 & 条款"));
    EXPECT_TRUE(w.world.urlOpener.opened.isEmpty());
    nav.back();
    w.settle(20);
}

TEST(UserHome, TheVersionRowAndThePull) {
    UserWorld w;
    ASSERT_TRUE(w.ok);
    Opened<UserHomePage> p(w);
    // The seed offers an update: the dialog, then the download address in the browser.
    w.world.dialogs.autoPress.push_back("yes");
    p.dispatch(UserActionCreator::tapUpdateVersionMenu());
    w.settle(20);
    ASSERT_EQ(w.world.dialogs.shown.size(), 1);
    EXPECT_EQ(w.world.dialogs.shown[0].title, "版本更新");
    EXPECT_TRUE(w.world.urlOpener.opened.last().endsWith("/pages/downloads"));

    // A pull ends at once and fetches the global data again.
    const qint64 before = w.global.lastGlobalRequestTime();
    // Advancing the clock first means a new global request gets a time that differs from the one
    // noted.
    w.world.clock.advance(1000);
    p.dispatch(UserActionCreator::pullToRefresh());
    // The pull ends right away, checked before the loop runs, while the global fetch completes
    // later.
    EXPECT_EQ(p.state().refreshEnds, 1);
    ASSERT_TRUE(w.runUntil([&] { return w.global.lastGlobalRequestTime() != before; }));
}

// ---- Feedback ---------------------------------------------------------------------------------

TEST(Feedback, TheChecksInTheirOrder) {
    FeedbackState s;
    // The options begin with the "_init" prompt, which stands for no type chosen.
    s.typeOptions = {{"_init", "请选择问题类型"}, {"OTHER", "其他"}};
    struct Case {
        const char *name;
        QString type, content, contact;
        const char *message;
    };
    const QString long300(300, QChar(0x4E2D)), long301(301, QChar('a'));
    // The checks run in order: type, then length, then e-mail, and only the first failure is
    // reported. A length of 300 passes and 301 fails. Empty content with an empty e-mail passes.
    // An e-mail needs a dot in its domain, and spaces around it are trimmed before the check.
    const Case cases[] = {
        {"no type, all else filled", "_init", "x", "a@b.cn", "请选择问题类型"},
        {"no type and too long", "_init", long301, "bad", "请选择问题类型"},
        {"too long before a bad e-mail", "OTHER", long301, "bad", "反馈内容 300 字以内"},
        {"exactly 300", "OTHER", long300, "", ""},
        {"empty description, empty e-mail", "OTHER", "", "", ""},
        {"a domain without a dot", "OTHER", "x", "user@localhost", "请输入正确的邮箱地址"},
        {"dotted local part and domain", "OTHER", "x", "first.last@mail.example.cn", ""},
        {"spaces around the e-mail", "OTHER", "x", "  a@b.cn ", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        s.feedbackType = c.type;
        s.content = c.content;
        s.contact = c.contact;
        EXPECT_EQ(FeedbackRules::check(s), QString::fromUtf8(c.message));
    }
}

TEST(Feedback, ScreenshotSizes) {
    // The longer side is brought down to 1000 while the shape is kept, and fractions are cut off.
    // For example, 3000x2000 gives 1000x666.67, so 1000x666; 1001x3 gives 1000x2.997, so 1000x2.
    // Sizes of 1000 or below are left as they are.
    const std::pair<QSize, QSize> cases[] = {
        {{3000, 2000}, {1000, 666}}, {{800, 600}, {800, 600}},   {{1000, 1000}, {1000, 1000}},
        {{2000, 2000}, {1000, 1000}}, {{500, 4000}, {125, 1000}}, {{1001, 3}, {1000, 2}},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(FeedbackRules::scaledSize(in), out) << in.width() << "x" << in.height();
}

TEST(Feedback, TheFormAsAVisitOpensIt) {
    SessionData s;
    // Enum values that are not text, like BAD, are left out, so the options are the prompt plus
    // two.
    s.enums = {{"feedback_type", QVariantMap{{"PAYMENT_PROBLEM", "支付问题"}, {"OTHER", "其他"}, {"BAD", 3}}}};
    s.local = {{"user", QVariantMap{{"last_valid_email", "me@x.cn"}}}};
    // A listed type from the route is taken as given; an unlisted one, or "_init", falls back to
    // the prompt. The contact is filled in from last_valid_email.
    const FeedbackState listed = initialFeedbackState(s, {{"feedback_type", {"PAYMENT_PROBLEM"}}});
    EXPECT_EQ(listed.feedbackType, "PAYMENT_PROBLEM");
    EXPECT_EQ(listed.contact, "me@x.cn");
    ASSERT_EQ(listed.typeOptions.size(), 3); // the prompt and the two texts
    EXPECT_EQ(listed.typeOptions[0].first, "_init");
    EXPECT_EQ(initialFeedbackState(s, {{"feedback_type", {"NOT_LISTED"}}}).feedbackType, "_init");
    EXPECT_EQ(initialFeedbackState(s, {{"feedback_type", {"_init"}}}).feedbackType, "_init");
}

namespace {
// Writes three files into a temporary folder: a 3000x2000 PNG, an 800x600 JPEG, and a .png file
// that holds only text.
struct Pictures {
    Pictures() {
        QImage big(3000, 2000, QImage::Format_RGB32);
        big.fill(Qt::darkCyan);
        big.save(path("big.png"));
        QImage small(800, 600, QImage::Format_RGB32);
        small.fill(Qt::yellow);
        small.save(path("small.jpg"));
        QFile text(path("notes.png"));
        text.open(QIODevice::WriteOnly);
        text.write("not a picture at all");
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

// Downloads an uploaded picture over HTTP and decodes it, so the test can see the size the service
// actually stored.
QSize sizeAt(const QString &url) {
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
    waitUntil([&] { return reply->isFinished(); }, 10000);
    QImage image;
    image.loadFromData(reply->readAll());
    reply->deleteLater();
    return image.size();
}
} // namespace

TEST(Feedback, ScreenshotsUploadInOrderAndAFailedOneIsDropped) {
    UserWorld w;
    ASSERT_TRUE(w.ok);
    Pictures pictures;
    Opened<UserFeedbackPage> p(w);
    // Three files are picked in one go, and the upload flag is set right away, before the event
    // loop runs.
    p.dispatch(FeedbackActionCreator::tapSelectImage(
        {pictures.path("big.png"), pictures.path("notes.png"), pictures.path("small.jpg")}));
    EXPECT_TRUE(p.state().isUploadingImage);
    // Nothing is sent while pictures upload.
    p.dispatch(FeedbackActionCreator::submitFormData());
    EXPECT_EQ(w.world.toast.texts.last(), "图片上传中，请稍后提交");
    ASSERT_TRUE(w.runUntil([&] { return !p.state().isUploadingImage; }));
    // The text file fails to upload and is dropped with a toast; the other two keep the order in
    // which they were picked.
    ASSERT_EQ(p.state().uploadedImages.size(), 2);
    EXPECT_EQ(p.state().uploadedImages[0].file, pictures.path("big.png"));
    EXPECT_EQ(p.state().uploadedImages[1].file, pictures.path("small.jpg"));
    EXPECT_TRUE(w.world.toast.texts.contains("图片上传失败: notes.png"));
    // The service got JPEGs at the sizes promised.
    EXPECT_EQ(sizeAt(p.state().uploadedImages[0].url), QSize(1000, 666));
    EXPECT_EQ(sizeAt(p.state().uploadedImages[1].url), QSize(800, 600));

    // Picking one of them again sends nothing: the address of this visit is reused.
    const QString first = p.state().uploadedImages[0].url;
    // Uploads now fail, so the repeated pick can only succeed by reusing this visit's stored
    // address; the list is replaced by that one picture.
    w.server->setFault("/upload/image", DevFault{.httpStatus = 500});
    p.dispatch(FeedbackActionCreator::tapSelectImage({pictures.path("big.png")}));
    ASSERT_TRUE(w.runUntil([&] { return !p.state().isUploadingImage; }));
    ASSERT_EQ(p.state().uploadedImages.size(), 1);
    EXPECT_EQ(p.state().uploadedImages[0].url, first);
}

TEST(Feedback, ASubmittedReportReachesTheServiceAndItsMessageTheBell) {
    UserWorld w;
    ASSERT_TRUE(w.ok);
    Pictures pictures;
    Opened<UserFeedbackPage> p(w, {{"feedback_type", {"SPEED_PROBLEM"}}});
    p.dispatch(FeedbackActionCreator::tapSelectImage({pictures.path("small.jpg")}));
    ASSERT_TRUE(w.runUntil([&] { return !p.state().isUploadingImage; }));
    p.dispatch(FeedbackActionCreator::contentEdited("晚上速度慢"));
    p.dispatch(FeedbackActionCreator::contactEdited("user@mail.example.cn"));
    const qint64 unread = w.unread();

    // A service that refuses keeps the form as it was.
    w.server->setFault("/user/feedback/submit", DevFault{.httpStatus = 500});
    p.dispatch(FeedbackActionCreator::submitFormData());
    ASSERT_TRUE(w.runUntil([&] { return !p.state().isSubmitting; }));
    EXPECT_EQ(p.state().content, "晚上速度慢");
    EXPECT_TRUE(w.world.dialogs.shown.isEmpty());
    w.server->clearFaults();

    w.world.dialogs.autoPress.push_back("yes");
    p.dispatch(FeedbackActionCreator::submitFormData());
    ASSERT_TRUE(w.runUntil([&] { return !w.world.dialogs.shown.isEmpty(); }));
    EXPECT_EQ(w.world.dialogs.shown[0].title, "反馈已提交");
    EXPECT_EQ(w.world.dialogs.shown[0].body, "感谢您的反馈，我们会尽快处理");
    EXPECT_FALSE(w.world.dialogs.shown[0].dismissOnTapOutside);
    // The service got the picture's address, and answers with a message the bell counts.
    EXPECT_EQ(w.server->lastFeedbackImages(), QStringList{p.state().uploadedImages[0].url});
    EXPECT_EQ(w.unread(), unread + 1);
    // After a refresh, the contact that was submitted becomes the stored last_valid_email.
    w.refresh();
    EXPECT_EQ(w.global.userString("last_valid_email"), "user@mail.example.cn");
}

// ---- Invite -----------------------------------------------------------------------------------

TEST(Invite, CopyingTheInvitationAndWeChat) {
    UserWorld w;
    ASSERT_TRUE(w.ok);
    Opened<UserInvitePage> p(w);
    const QString text = w.session().imageTexts.value("invite_link_text").toString();
    ASSERT_FALSE(text.isEmpty());

    // Dismissed: copied, nothing opened.
    w.world.dialogs.autoPress.push_back("");
    p.dispatch(InviteActionCreator::copyInviteLinkText());
    w.settle(20);
    EXPECT_EQ(w.world.clipboard.text, text);
    ASSERT_EQ(w.world.dialogs.shown.size(), 1);
    const DialogSpec copied = w.world.dialogs.shown[0];
    EXPECT_EQ(copied.header, DialogSpec::Header::success);
    EXPECT_EQ(copied.bodyProperties.value("copiedText"), text);
    EXPECT_EQ(copied.entry, DialogSpec::Entry::fromBottom);
    EXPECT_TRUE(copied.dismissOnTapOutside && copied.dismissOnBackKey);
    EXPECT_TRUE(w.world.urlOpener.opened.isEmpty());

    // The WeChat button where WeChat cannot be opened: no "正在跳转..", then the failure; the
    // dialog stays open all along.
    w.world.urlOpener.openable = {"https"};
    w.world.urlOpener.failOpen = true;
    p.dispatch(InviteActionCreator::copyInviteLinkText());
    w.settle(20);
    ASSERT_EQ(w.world.dialogs.openCount(), 1);
    w.world.dialogs.press("yes");
    w.settle(20);
    EXPECT_FALSE(w.world.toast.texts.contains("正在跳转.."));
    EXPECT_EQ(w.world.toast.texts.last(), "无法打开微信，请手动尝试");
    EXPECT_EQ(w.world.dialogs.openCount(), 1);
    // Where it can: the jump is announced and made, from the same dialog.
    w.world.urlOpener.openable.clear();
    w.world.urlOpener.failOpen = false;
    w.world.dialogs.press("yes");
    w.settle(20);
    EXPECT_EQ(w.world.toast.texts.last(), "正在跳转..");
    EXPECT_EQ(w.world.urlOpener.opened.last(), "weixin://");
    EXPECT_EQ(w.world.dialogs.openCount(), 1);
    w.world.dialogs.press("");
    w.settle(20);
    EXPECT_EQ(w.world.dialogs.openCount(), 0);

    p.dispatch(InviteActionCreator::copyInviteCode());
    const QString code = w.global.userString("invite_code");
    EXPECT_EQ(w.world.clipboard.text, code);
    EXPECT_EQ(w.world.toast.texts.last(), "已复制: " + code);
}

TEST(Invite, WhereThePosterMayBeWritten) {
    // The chooser completes the name; the page never adds a suffix after it.
    const std::pair<QUrl, const char *> cases[] = {
        {QUrl::fromLocalFile("/home/u/poster.png"), "/home/u/poster.png"},
        {QUrl::fromLocalFile("/home/u/poster"), "/home/u/poster"},
        {QUrl::fromLocalFile("/home/u/POSTER.PNG"), "/home/u/POSTER.PNG"},
        {QUrl::fromLocalFile("/home/u/"), ""},
        {QUrl("/home/u/typed.png"), "/home/u/typed.png"}, // a name typed in the chooser
        {QUrl("/home/u/a#b.png"), ""},                    // ... cut short by a '#'
        {QUrl("/home/u/a?b.png"), ""},
        {QUrl("poster.png"), ""},
        {QUrl("//host/share/p.png"), ""},
        {QUrl("https://example.com/p.png"), ""},
        {QUrl(), ""},
    };
    for (const auto &[url, path] : cases)
        EXPECT_EQ(InviteLook::posterPath(url), QString::fromUtf8(path)) << url.toString().toStdString();

    QTemporaryDir home;
    QDir(home.path()).mkpath("Pictures");
    // The suggestion is named with the date and time of `at`, to the second.
    const QDateTime at(QDate(2026, 3, 4), QTime(13, 45, 30));
    const QString name = "Pomarel邀请海报-20260304-134530.png";
    // The pictures folder is used when it exists; otherwise, including when none is named, the
    // file goes straight into home.
    const std::tuple<const char *, QString, QString> folders[] = {
        {"the pictures folder", home.filePath("Pictures"), home.filePath("Pictures/") + name},
        {"no pictures folder yet", home.filePath("Bilder"), home.filePath(name)},
        {"none named", QString(), home.filePath(name)},
    };
    for (const auto &[what, pictures, expected] : folders)
        EXPECT_EQ(InviteLook::posterSuggestion(pictures, home.path(), at), QUrl::fromLocalFile(expected)) << what;
}

// The poster is written as a PNG where the chooser said; a file already there is replaced only
// when the user says so; every outcome is told.
TEST(Invite, SavingThePoster) {
    UserWorld w;
    ASSERT_TRUE(w.ok);
    Opened<UserInvitePage> p(w);
    QTemporaryDir dir;
    QImage poster(40, 30, QImage::Format_ARGB32);
    poster.fill(QColor("#FA6400"));
    const QByteArray mine = "the user's own picture";
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const auto read = [&](const QString &name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };
    ASSERT_TRUE(write("poster.png", mine));
    // A folder named folder.png makes writing to that name fail.
    QDir(dir.path()).mkpath("folder.png");
    // Compares the file with the drawn poster by size and by one pixel's colour.
    const auto isPoster = [&](const QString &name) {
        const QImage back = QImage::fromData(read(name), "PNG");
        return back.size() == poster.size() && back.pixelColor(5, 5) == QColor("#FA6400");
    };

    struct Case {
        const char *name;
        QString file;
        bool drawn;
        const char *answer; // the overwrite question's answer; null: no question
        const char *toast;  // null: none
        bool written;
    };
    // The cases share one folder. poster.png holds the user's bytes until the "replaced" case, and
    // before is read afresh for each case. A failed write, whether to a folder name or into a
    // missing folder, and a poster that could not be drawn each leave the file as it was.
    const Case cases[] = {
        {"a new file", "new.png", true, nullptr, "邀请海报已保存", true},
        {"an existing file kept", "poster.png", true, "no", nullptr, false},
        {"an existing file, question dismissed", "poster.png", true, "", nullptr, false},
        {"an existing file replaced", "poster.png", true, "yes", "邀请海报已保存", true},
        {"the poster could not be drawn", "other.png", false, nullptr, "邀请海报生成失败，请截图分享", false},
        {"a folder by that name", "folder.png", true, nullptr, "图片保存失败，请截图分享", false},
        {"a folder that does not exist", "missing/new.png", true, nullptr, "图片保存失败，请截图分享", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Toasts and dialogs are cleared for each case, so each case is checked against its own
        // outcome only.
        w.world.toast.texts.clear();
        w.world.dialogs.shown.clear();
        if (c.answer)
            w.world.dialogs.autoPress.push_back(c.answer);
        const QByteArray before = read(c.file);
        p.dispatch(InviteActionCreator::savePoster(
            PosterFile{.chosen = QUrl::fromLocalFile(dir.filePath(c.file)), .image = c.drawn ? poster : QImage()}));
        w.settle(20);
        if (c.answer) {
            ASSERT_EQ(w.world.dialogs.shown.size(), 1);
            EXPECT_EQ(w.world.dialogs.shown[0].title, "文件已存在");
            EXPECT_EQ(w.world.dialogs.shown[0].body, "“poster.png”已存在，要替换它吗？");
        } else {
            EXPECT_TRUE(w.world.dialogs.shown.isEmpty());
        }
        EXPECT_EQ(w.world.toast.texts, c.toast ? QStringList{QString::fromUtf8(c.toast)} : QStringList{});
        if (c.written)
            EXPECT_TRUE(isPoster(c.file));
        else
            EXPECT_EQ(read(c.file), before);
    }
}
