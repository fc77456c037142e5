// The user centre in the real root view, offscreen, against the reference service in-process:
// "我的" → the bell → messages → one read → back, and the bell counts one less; the filter, the
// rights and traffic records, device management, feedback with a picture that reaches the service,
// and the version and download dialogs. Each is saved as a screenshot in both themes.

#include "DevServer.h"
#include "routers/Navigator.h"
#include "session/Session.h"
#include "support/ClientUi.h"
#include "support/QuickItems.h"
#include "support/TestService.h"
#include "ui/OverlayModels.h"
#include "ui/UiKit.h"
#include "widgets/user/device_management/DeviceManagementPage.h"
#include "widgets/user/feedback/FeedbackPage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QTest>
#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

constexpr int kWaitMs = ClientUi::waitMs;

// Each test runs twice, with the parameter false for the light theme and true for the dark one.
// The parameter goes to ClientUi and picks the screenshot suffix. One service serves the whole
// suite, while every test gets a fresh client.
struct UserUi : ::testing::TestWithParam<bool> {
    // The service is started once for all tests and both themes. SetUp asserts that it came up
    // instead of letting each step fail on a null server.
    static void SetUpTestSuite() { server = startTestService(); }
    static void TearDownTestSuite() { server.reset(); }
    // The service is reset and its faults cleared before the client is built, so the client's
    // first requests never meet data or a fault left by an earlier test, such as the 503 set in
    // AnUnreachableServiceIsSaidWithAWayToRetry.
    void SetUp() override {
        ASSERT_NE(server, nullptr);
        server->reset();
        server->clearFaults();
        ui = std::make_unique<ClientUi>(server->baseUrl(), GetParam());
    }
    // Only the client is destroyed between tests; the shared service lives until
    // TearDownTestSuite.
    void TearDown() override { ui.reset(); }

    Navigator *nav() const { return ui->nav(); }
    DialogModel *dialogs() const { return ui->dialogs(); }
    // The session's unread count, or -1 while it has none. Checks such as ASSERT_GT(before, 0)
    // then fail instead of passing on a missing count.
    qint64 unread() const { return ui->root->env().session->value().unreadCount.value_or(-1); }
    QQuickItem *named(const QString &name) const { return ui->named(name); }
    QString textOf(const QString &name) const { return ui->textOf(name); }
    bool settle() { return ui->settle(); }
    bool waitForPath(const QString &path) { return ui->waitForPath(path); }
    bool waitFor(const QString &name) { return ui->waitFor(name); }
    void click(QQuickItem *item) {
        ASSERT_NE(item, nullptr);
        ui->click(item);
    }
    // The path is returned so a caller can read the saved picture back, as decode does. A failed
    // save is only an EXPECT, so the test goes on. For example, "01-home-signed-in" in the dark
    // theme becomes "user-01-home-signed-in-dark.png".
    QString shoot(const QString &name) {
        const QString file =
            QStringLiteral(POMAREL_SCREENSHOT_DIR "/user-%1-%2.png").arg(name, GetParam() ? "dark" : "light");
        const QString error = ui->shoot(file);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return file;
    }
    /// Saves the screen as it stands at 480×650 and 672×1000, then gives the window its size back.
    void shootAtTheSmallestAndLargestWindow(const QString &name) {
        const QSize before = ui->view.size();
        for (const QSize size : {QSize(480, 650), QSize(672, 1000)}) {
            ui->view.resize(size);
            settle();
            // Each size is added to the name, so "04b-all-read-question" becomes
            // "04b-all-read-question-480x650" and "…-672x1000", and these never overwrite the
            // plain shot taken before.
            shoot(QStringLiteral("%1-%2x%3").arg(name).arg(size.width()).arg(size.height()));
        }
        // The size is restored and laid out again so the steps after the shots see the window as
        // they left it.
        ui->view.resize(before);
        settle();
    }
    /// What a QR decoder (zbarimg) reads from a saved screen; empty when it finds no code.
    static QString decode(const QString &file) {
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
        // A run that takes longer than 30 seconds or exits with a non-zero code yields an empty
        // string. An expected link then fails to compare instead of hanging the test.
        if (!zbar.waitForFinished(30000) || zbar.exitCode() != 0)
            return {};
        return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
    }
    /// Scrolls the user home so the row shows, then clicks it.
    void clickRow(const QString &name) {
        QQuickItem *item = named(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        // Settles only when reveal returns true, so the click lands where the row ends up after
        // scrolling.
        if (QuickItems::reveal(item))
            settle();
        click(item);
    }
    // tabButton1 is the second tab, "我的". The tab counts as open once the bell exists. The click
    // goes straight to ui, so a missing tab button is not asserted here; it only shows up as a
    // timeout in waitFor.
    bool openUserTab() {
        if (!ui->openScaffold())
            return false;
        ui->click(named("tabButton1"));
        return waitFor("bell");
    }
    // Presses the given key on the topmost dialog, with an empty key used as a plain dismissal.
    // The wait for no open dialogs is not checked, so a dialog that stays open surfaces in the
    // next assertion.
    void closeDialog(const QString &key) {
        dialogs()->press(dialogs()->topId(), key);
        waitUntil([&] { return dialogs()->openCount() == 0; }, kWaitMs);
        settle();
    }

    static std::unique_ptr<DevServer> server;
    std::unique_ptr<ClientUi> ui;
};
std::unique_ptr<DevServer> UserUi::server;

} // namespace

TEST_P(UserUi, ReadingAMessageLowersTheBellByOne) {
    ASSERT_TRUE(openUserTab());
    // An empty badge means the first count has not arrived yet. The test waits for it before
    // reading unread().
    ASSERT_TRUE(waitUntil([&] { return !textOf("badgeText").isEmpty(); }, kWaitMs));
    const qint64 before = unread();
    // The service must be seeded with at least one unread message, or the whole flow has nothing
    // to read.
    ASSERT_GT(before, 0);
    EXPECT_EQ(textOf("badgeText"), QString::number(before));
    shoot("01-home-signed-in");

    click(named("bell"));
    ASSERT_TRUE(waitForPath("/user/message"));
    ASSERT_TRUE(waitFor("message_0"));
    // The button carries the session's count, so with before = 3 it must read "全部已读(3)".
    EXPECT_EQ(textOf("allReadButton"), QStringLiteral("全部已读(%1)").arg(before));
    shoot("02-messages");

    // Only unread ones, then the first of them read.
    auto firstRowUnread = [&] {
        QQuickItem *row = named("message_0");
        QQuickItem *dot =
            row ? QuickItems::find(row, [](QQuickItem *i) { return i->objectName() == "unreadDot"; })
                : nullptr;
        return dot && dot->isVisible();
    };
    click(named("unreadSwitch"));
    // After the switch only unread messages are listed, so the first row must show its dot.
    ASSERT_TRUE(waitUntil(firstRowUnread, kWaitMs));
    settle();
    shoot("03-messages-only-unread");
    click(named("message_0"));
    // Opening the message must lower the session's count by exactly one, and the row's dot must
    // then hide.
    ASSERT_TRUE(waitUntil([&] { return unread() == before - 1; }, kWaitMs));
    ASSERT_TRUE(waitUntil([&] { return !firstRowUnread(); }, kWaitMs));
    EXPECT_EQ(textOf("allReadButton"), QStringLiteral("全部已读(%1)").arg(before - 1));
    settle();
    shoot("04-messages-one-read");

    // A long press on the opened message offers the program's one copy menu.
    QQuickItem *row = named("message_0");
    ASSERT_NE(row, nullptr);
    // The press point is the row's horizontal centre at 70% of its height, inside the opened
    // message's text.
    const QPoint at = row->mapToScene(QPointF(row->width() / 2, row->height() * 0.7)).toPoint();
    QTest::mousePress(&ui->view, Qt::LeftButton, {}, at);
    // The button is held for a full second between press and release so the press counts as a long
    // press rather than a click.
    QTest::qWait(1000);
    QTest::mouseRelease(&ui->view, Qt::LeftButton, {}, at);
    ASSERT_TRUE(waitUntil([&] { return named("copyMenuItem") != nullptr; }, kWaitMs));
    settle();
    // Where the finger is, not in a corner of the window.
    const QPointF menuAt = named("copyMenuItem")->mapToScene(QPointF(0, 0));
    // The menu's top-left corner must lie within 80 px vertically of the press point. A menu
    // opened at the window's top or bottom corner fails this.
    EXPECT_LT(std::abs(menuAt.y() - at.y()), 80) << menuAt.y() << " vs " << at.y();
    shoot("04a-message-copy-menu");
    click(named("copyMenuItem"));
    // The copy is verified through the fake clipboard: any text at all counts as copied.
    ASSERT_TRUE(waitUntil([&] { return !ui->fakes.clipboard.text.isEmpty(); }, kWaitMs));
    settle();

    // "全部已读" asks first: the orange "是的" and the grey "取消", both labelled in white.
    click(named("allReadButton"));
    ASSERT_TRUE(waitUntil([&] { return dialogs()->openCount() == 1; }, kWaitMs));
    settle();
    // The expected fills: orange for the confirming button and grey for the cancelling one.
    const struct {
        const char *name;
        QColor fill;
    } buttons[] = {{"dialogOkButton", QColor("#F69D21")}, {"dialogCancelButton", QColor("#858585")}};
    for (const auto &b : buttons) {
        QQuickItem *button = named(b.name);
        ASSERT_NE(button, nullptr) << b.name;
        // The fill is read from the button's own color property, and each failure names the
        // button.
        EXPECT_EQ(button->property("color").value<QColor>(), b.fill) << b.name;
        // The first Text item found inside the button is taken as its label, and it must be white.
        QQuickItem *label = QuickItems::find(button, [](QQuickItem *i) { return i->inherits("QQuickText"); });
        ASSERT_NE(label, nullptr) << b.name;
        EXPECT_EQ(label->property("color").value<QColor>(), QColor(Qt::white)) << b.name;
    }
    shoot("04b-all-read-question");
    shootAtTheSmallestAndLargestWindow("04b-all-read-question");
    // Cancelling must not mark anything read, so the count stays at before - 1.
    closeDialog("cancel");
    EXPECT_EQ(unread(), before - 1);

    // Back on the scaffold, the bell's badge must show the lowered count, which proves the count
    // reached the home screen.
    nav()->back();
    ASSERT_TRUE(waitForPath("/home/scaffold"));
    EXPECT_EQ(textOf("badgeText"), QString::number(before - 1));
}

TEST_P(UserUi, RecordsDevicesAndTheDialogs) {
    ASSERT_TRUE(openUserTab());
    // Menu rows are named "menu_" plus the route they open.
    clickRow("menu_/user/bill");
    ASSERT_TRUE(waitForPath("/user/bill"));
    ASSERT_TRUE(waitFor("bill_0"));
    // The test waits for the first bill but clicks the second, so the service must hold at least
    // two bills.
    click(named("bill_1"));
    settle();
    shoot("05-bills");

    click(named("flowRecordsButton"));
    ASSERT_TRUE(waitForPath("/user/flow-records"));
    ASSERT_TRUE(waitFor("day_0"));
    // The click goes to the MouseArea inside the first day's row. If none is found, click asserts
    // on the null item.
    click(QuickItems::find(named("day_0"), [](QQuickItem *i) { return i->inherits("QQuickMouseArea"); }));
    settle();
    shoot("06-flow-records");
    // Flow records were pushed over the bill page, so two backs are needed to reach the scaffold.
    nav()->back();
    ASSERT_TRUE(waitForPath("/user/bill"));
    nav()->back();
    ASSERT_TRUE(waitForPath("/home/scaffold"));

    clickRow("menu_/user/device-management");
    ASSERT_TRUE(waitForPath("/user/device-management"));
    // The app bar with its way back, and where devices are managed.
    EXPECT_NE(named("backButton"), nullptr);
    // The note shown must equal the text DeviceManagementLook::note() gives, and it must mention
    // unbinding other devices.
    EXPECT_EQ(textOf("deviceNote"), DeviceManagementLook::note());
    EXPECT_TRUE(textOf("deviceNote").contains("解绑其他设备"));
    shoot("07-device-management");
    nav()->back();
    ASSERT_TRUE(waitForPath("/home/scaffold"));

    clickRow("menu_/user/invite");
    ASSERT_TRUE(waitForPath("/user/invite"));
    EXPECT_FALSE(textOf("inviteCode").isEmpty());
    click(named("copyInviteButton"));
    ASSERT_TRUE(waitUntil([&] { return dialogs()->openCount() == 1; }, kWaitMs));
    settle();
    // The copied text in its grey box, and the WeChat button with its picture.
    const QString copied = ui->root->env().session->value().imageTexts.value("invite_link_text").toString();
    EXPECT_EQ(textOf("inviteCopiedText"), copied);
    QQuickItem *wechat = named("wechatButton");
    ASSERT_NE(wechat, nullptr);
    QQuickItem *picture = QuickItems::find(wechat, [](QQuickItem *i) { return i->objectName() == "buttonImage"; });
    ASSERT_NE(picture, nullptr);
    // Status 1 means loaded, so the height check below is made on a real picture rather than an
    // empty one.
    ASSERT_TRUE(waitUntil([&] { return picture->property("status").toInt() == 1; }, kWaitMs)); // Image.Ready
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->height(), 20);
    shoot("08-invite-copied");
    shootAtTheSmallestAndLargestWindow("08-invite-copied");
    // "去微信粘贴给好友" opens WeChat and leaves the dialog open.
    click(wechat);
    ASSERT_TRUE(waitUntil([&] { return ui->fakes.urlOpener.opened.contains("weixin://"); }, kWaitMs));
    settle();
    EXPECT_EQ(dialogs()->openCount(), 1);
    // An empty key dismisses the dialog without choosing either button.
    closeDialog("");
    // The poster's code reads back as the invitation link, and fills its 100 px box: its
    // finder patterns reach the box's corners.
    const QString poster = shoot("09-invite");
    EXPECT_EQ(decode(poster),
              ui->root->env().session->value().imageTexts.value("invite_link_raw_text").toString());
    QQuickItem *qr = named("inviteQr");
    ASSERT_NE(qr, nullptr);
    // toAlignedRect rounds outward to whole pixels, so a 100×100 item at a fractional position
    // would show up as 101 and fail.
    const QRect box = qr->mapRectToScene(QRectF(0, 0, qr->width(), qr->height())).toAlignedRect();
    EXPECT_EQ(box.size(), QSize(100, 100));
    const QImage shot(poster);
    // QR codes have finder patterns in three corners only: top-left, top-right and bottom-left.
    // The points sit one pixel inside the box, and QRect's right and bottom are already its last
    // pixel. A grey value below 64 counts as dark, which means the code reaches the box's edge.
    for (const QPoint corner : {box.topLeft() + QPoint(1, 1), box.topRight() + QPoint(-1, 1),
                                box.bottomLeft() + QPoint(1, -1)})
        EXPECT_LT(qGray(shot.pixel(corner)), 64) << corner.x() << "," << corner.y();
    nav()->back();
    ASSERT_TRUE(waitForPath("/home/scaffold"));

    // Rows without a route are named "row_" plus their label.
    clickRow("row_版本更新");
    ASSERT_TRUE(waitUntil([&] { return dialogs()->openCount() == 1; }, kWaitMs));
    settle();
    shoot("10-version-dialog");
    closeDialog("no");

    clickRow("row_下载移动端");
    ASSERT_TRUE(waitUntil([&] { return dialogs()->openCount() == 1; }, kWaitMs));
    settle();
    // The download dialog's code must read back as the service's downloads page.
    EXPECT_EQ(decode(shoot("11-download-dialog")), server->baseUrl() + "/pages/downloads");
    closeDialog("yes");

    // Signed out (no e-mail): the card and the signed-in rows go.
    ui->root->env().session->update([](SessionData &d) {
        // Only "email" is removed from the stored user; the other local data stays as it was.
        QVariantMap user = d.local.value("user").toMap();
        user.remove("email");
        d.local.insert("user", user);
    });
    // The bill row disappearing marks the moment the home screen has reacted to the change, and
    // the checks after it rely on that.
    ASSERT_TRUE(waitUntil([&] { return named("menu_/user/bill") == nullptr; }, kWaitMs));
    EXPECT_EQ(named("userCardSlot"), nullptr);
    // Rows that need no sign-in, such as the FAQ, must stay.
    EXPECT_NE(named("menu_/misc/faq"), nullptr);
    settle();
    shoot("12-home-not-signed-in");
}

TEST_P(UserUi, FeedbackWithAPictureArrivesWithItsAddress) {
    QTemporaryDir dir;
    const QString picture = dir.filePath("screen.png");
    // A solid 1600×900 picture is used, larger than a screen, to upload as the attachment.
    QImage image(1600, 900, QImage::Format_RGB32);
    image.fill(QColor("#3A7BD5"));
    ASSERT_TRUE(image.save(picture));

    ASSERT_TRUE(openUserTab());
    clickRow("menu_/user/feedback");
    ASSERT_TRUE(waitForPath("/user/feedback"));
    shoot("13-feedback-empty");

    auto *store = qobject_cast<FeedbackStore *>(nav()->top()->findChild<FeedbackStore *>());
    ASSERT_NE(store, nullptr);
    // The file chooser hands its files to the page like this.
    store->imagesPicked({QUrl::fromLocalFile(picture)});
    ASSERT_TRUE(
        waitUntil([&] { return store->images().size() == 1 && !store->isUploadingImage(); }, kWaitMs));
    // Each held image is a map, and its "url" is the address the service returned for the upload.
    const QString address = store->images()[0].toMap().value("url").toString();
    EXPECT_TRUE(address.startsWith(server->baseUrl() + "/uploads/")) << address.toStdString();
    store->chooseType(2);
    store->editContent("连接经常断开");
    settle();
    shoot("14-feedback-with-image");

    // Submitting feedback is expected to add exactly one unread message for this user.
    const qint64 before = unread();
    click(named("submitButton"));
    ASSERT_TRUE(waitUntil([&] { return dialogs()->openCount() == 1; }, kWaitMs));
    settle();
    shoot("15-feedback-submitted");
    EXPECT_EQ(unread(), before + 1);
    // The service must have received exactly the uploaded address, and nothing more.
    EXPECT_EQ(server->lastFeedbackImages(), QStringList{address});
    closeDialog("yes");
    ASSERT_TRUE(waitForPath("/home/scaffold"));
}

// "保存邀请海报" opens the real file chooser as a save dialog in the user's pictures folder with a
// name ready; a name typed without a suffix is completed by the chooser, the poster is written
// and the user told; the same name again asks before replacing the file.
TEST_P(UserUi, ThePosterIsSavedThroughTheRealChooser) {
    // HOME and XDG_CONFIG_HOME are pointed at a temporary folder with a Pictures directory, so the
    // chooser opens and writes there and not in the real home.
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath("Pictures"));
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    // The guard restores both variables on every way out of the test, including a failed ASSERT
    // that returns early.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    const QString pictures = home.filePath("Pictures");
    const QString written = pictures + "/poster.png";

    ASSERT_TRUE(openUserTab());
    clickRow("menu_/user/invite");
    ASSERT_TRUE(waitForPath("/user/invite"));
    ToastModel *toast = ui->root->uiKit()->toast();

    // Opening means clicking the save button and waiting for the chooser's file name field.
    const auto openChooser = [&] {
        click(named("savePosterButton"));
        return waitFor("fileNameTextField");
    };
    // The accept button is searched for across the whole scene as a visible button labelled "保存".
    // Finding it shows that the chooser opened in save mode.
    const auto acceptButton = [&] {
        return QuickItems::find(ui->view.contentItem(), [](QQuickItem *i) {
            return i->inherits("QQuickAbstractButton") && i->property("text").toString() == "保存" && i->isVisible();
        });
    };
    ASSERT_TRUE(openChooser());
    QQuickItem *name = named("fileNameTextField");
    // The suggested name must begin with "Pomarel邀请海报-" and end in ".png".
    EXPECT_TRUE(name->property("text").toString().startsWith("Pomarel邀请海报-")) << name->property("text").toString().toStdString();
    EXPECT_TRUE(name->property("text").toString().endsWith(".png"));
    QObject *chooser = nullptr;
    // The chooser is found by walking up from the save button and searching each ancestor's
    // children, stopping at the first match.
    for (QQuickItem *i = named("savePosterButton"); i && !chooser; i = i->parentItem())
        chooser = i->findChild<QObject *>("posterChooser");
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->property("currentFolder").toUrl(), QUrl::fromLocalFile(pictures));
    ASSERT_NE(acceptButton(), nullptr) << "a save dialog says so";
    shoot("15-invite-poster-chooser");

    // selectAll makes the typed name replace the suggestion. The characters are sent as single key
    // clicks to the window, and Tab ends the editing so the chooser takes the name.
    const auto type = [&](QQuickItem *field, const char *text) {
        field->forceActiveFocus();
        QMetaObject::invokeMethod(field, "selectAll");
        for (const char *c = text; *c; ++c)
            QTest::keyClick(&ui->view, *c);
        QTest::keyClick(&ui->view, Qt::Key_Tab); // the chooser takes the name when editing ends
    };
    type(name, "poster");
    click(acceptButton());
    ASSERT_TRUE(waitUntil([&] { return toast->isVisible(); }, kWaitMs));
    EXPECT_EQ(toast->text(), "邀请海报已保存");
    // The file is loaded as a PNG, so a missing file or one with the wrong content gives a null
    // image.
    const QImage saved(written, "PNG");
    EXPECT_FALSE(saved.isNull()) << "the chooser added the suffix";
    // No file may exist under the bare name that was typed.
    EXPECT_FALSE(QFile::exists(pictures + "/poster"));
    toast->dismiss();

    // The same name again: the file stays unless the user lets it go.
    QFile mine(written);
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("the user's own picture");
    mine.close();
    ASSERT_TRUE(openChooser());
    type(named("fileNameTextField"), "poster");
    click(acceptButton());
    // Choosing the same name must open a question instead of writing at once.
    ASSERT_TRUE(waitUntil([&] { return dialogs()->openCount() == 1; }, kWaitMs));
    settle();
    shoot("16-invite-poster-replace");
    // Declining keeps the user's bytes untouched, and no "saved" toast appears.
    closeDialog("no");
    QFile kept(written);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the user's own picture");
    EXPECT_FALSE(toast->isVisible());
}

// The service does not answer: the node page and "我的" say so instead of looking empty, and the
// button asks again; once the service answers, both fill in.
TEST_P(UserUi, AnUnreachableServiceIsSaidWithAWayToRetry) {
    // The client is destroyed before the fault is set, and a new one is built only afterwards, so
    // the new client's very first request to "/user/app" already gets the 503.
    ui.reset();
    DevFault down;
    down.httpStatus = 503;
    server->setFault("/user/app", down);
    ui = std::make_unique<ClientUi>(server->baseUrl(), GetParam());
    // Start-up may stop at the guide or at the scaffold. The guide is replaced so the test always
    // continues from the scaffold.
    ASSERT_TRUE(waitUntil(
        [&] { return nav()->topPath() == "/home/guide" || nav()->topPath() == "/home/scaffold"; }, kWaitMs));
    if (nav()->topPath() == "/home/guide")
        nav()->pushReplacementNamed("/home/scaffold");
    ASSERT_TRUE(waitForPath("/home/scaffold"));
    ASSERT_TRUE(waitUntil([&] { return textOf("reloadNodesButton") == "无法连接服务器，请点击重试"; }, kWaitMs))
        << textOf("reloadNodesButton").toStdString();
    for (const QSize size : {QSize(480, 650), QSize(672, 1120)}) {
        ui->view.resize(size);
        settle();
        shoot(QStringLiteral("17-unreachable-nodes-%1x%2").arg(size.width()).arg(size.height()));
    }
    // The window goes back to a middle size before switching tabs, so the click on the tab is made
    // in a known layout.
    ui->view.resize(480, 800);
    click(named("tabButton1"));
    ASSERT_TRUE(waitFor("serviceUnreachable"));
    // The signed-in rows must stay hidden while the service is unreachable.
    EXPECT_EQ(named("menu_/user/invite"), nullptr);
    for (const QSize size : {QSize(480, 650), QSize(672, 1120)}) {
        ui->view.resize(size);
        settle();
        shoot(QStringLiteral("18-unreachable-user-%1x%2").arg(size.width()).arg(size.height()));
    }
    ui->view.resize(480, 800);
    settle();

    // Faults are cleared before the retry, so the next request is answered normally.
    server->clearFaults();
    click(named("retryServiceButton"));
    ASSERT_TRUE(waitUntil([&] { return named("menu_/user/invite") != nullptr; }, kWaitMs));
    EXPECT_TRUE(waitUntil([&] { return named("serviceUnreachable") == nullptr; }, kWaitMs));
    click(named("tabButton0"));
    // The node list must fill in from the same retry, without a second press on the node page's
    // button.
    EXPECT_TRUE(waitFor("nodeList")) << "the nodes came with the answer";
    EXPECT_EQ(named("reloadNodesButton"), nullptr);
}

// Every screen of the user centre and the store at the window's smallest and largest size: no
// text runs past the window's right edge (unless something clips it on the way), and each is
// saved for a look.
TEST_P(UserUi, TheScreensFitTheSmallestAndTheLargestWindow) {
    // Lists the texts of every visible, non-empty Text that starts inside the window but ends more
    // than 1 px past its right edge. An item counts as shown only if it and all its ancestors are
    // visible and not fully transparent. Any clipping ancestor excuses it, while clipping on the
    // item itself does not. For example, at width 480 a text spanning 400 to 482 is reported, but
    // one ending at 481 is not.
    const auto overflowing = [&](int width) {
        QStringList found;
        for (QQuickItem *i : QuickItems::findAll(ui->view.contentItem(), [](QQuickItem *i) {
                 return i->inherits("QQuickText") && !i->property("text").toString().isEmpty();
             })) {
            bool shown = true, clipped = false;
            for (QQuickItem *a = i; a; a = a->parentItem()) {
                shown = shown && a->isVisible() && a->opacity() > 0;
                clipped = clipped || (a != i && a->clip());
            }
            const QRectF box = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
            if (shown && !clipped && box.left() < width && box.right() > width + 1)
                found << i->property("text").toString();
        }
        return found;
    };
    ASSERT_TRUE(openUserTab());
    const struct {
        QString route, name;
    } screens[] = {{"", "user-home"},
                   {"/user/message", "messages"},
                   {"/user/bill", "bills"},
                   {"/user/flow-records", "flow-records"},
                   {"/user/feedback", "feedback"},
                   {"/user/invite", "invite"},
                   {"/user/device-management", "device-management"},
                   {"/product/home", "store"},
                   {"/product/compare", "compare"}};
    for (const QSize size : {QSize(480, 650), QSize(672, 1120)}) {
        ui->view.resize(size);
        settle();
        for (const auto &screen : screens) {
            SCOPED_TRACE((screen.name + QStringLiteral(" at %1x%2").arg(size.width()).arg(size.height()))
                             .toStdString());
            // The task returned by jump is held for the whole time the screen is shown. Its
            // presence also decides whether to go back afterwards.
            std::optional<QCoro::Task<QVariant>> open;
            if (!screen.route.isEmpty()) {
                open.emplace(nav()->jump(screen.route));
                ASSERT_TRUE(waitForPath(screen.route));
            }
            // A fixed 1.5 s wait with no condition gives the page time for its first answers to
            // arrive before measuring.
            waitUntil([] { return false; }, 1500); // the page's first answers
            settle();
            // The width check confirms that the resize really took effect before overflow is
            // judged against it.
            EXPECT_EQ(ui->view.width(), size.width());
            EXPECT_EQ(overflowing(size.width()), QStringList());
            shoot(QStringLiteral("20-%1-%2x%3").arg(screen.name).arg(size.width()).arg(size.height()));
            if (open) {
                nav()->back();
                ASSERT_TRUE(waitForPath("/home/scaffold"));
            }
        }
    }
}

// The two values become test names ending in "light" and "dark".
INSTANTIATE_TEST_SUITE_P(Themes, UserUi, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "dark" : "light"; });
