// The accessibility check: every screen of the route table opened on the real root view,
// offscreen, against the reference service in-process, with the dialogs the main screen opens;
// it fails on any shown, enabled control without an accessible role or name. It lists the
// screens it walked.

#include "AccessibleCheck.h"
#include "routers/Navigator.h"
#include "support/ClientUi.h"
#include "support/QuickItems.h"
#include "support/TestService.h"
#include "ui/OverlayModels.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// Where a route needs a parameter to show its screen.
QString locationOf(const QString &path) {
    if (path == "/misc/faq")
        return path + "?category=0&child=0";
    if (path == "/user/feedback")
        return path + "?feedback_type=1";
    return path;
}

struct Walk {
    QStringList walked;
    QStringList faults;
    void check(ClientUi &ui, const QString &screen) {
        walked << screen;
        for (const QString &f : AccessibleCheck::nameless(ui.view.contentItem()))
            faults << screen + ": " + f;
    }
};

} // namespace

// The check itself: a nameless press target, a press target without a role, a field and a
// button without a role or name are found; named ones, a mouse area that only blocks presses and
// hidden or disabled ones are not.
TEST(AccessibleCheck, FindsControlsWithoutRoleOrName) {
    // The program's own engine, for the UI kit; no service is needed.
    ClientUi ui(QStringLiteral("http://127.0.0.1:9"), false);
    QQmlComponent component(ui.view.engine());
    component.setData(R"(
        import QtQuick
        import QtQuick.Controls.Basic
        import Pomarel.Ui
        Column {
            width: 200; height: 400
            MouseArea { objectName: "nameless"; width: 50; height: 20; onClicked: {} }
            MouseArea { objectName: "noRole"; width: 50; height: 20; Accessible.name: "确定"; onClicked: {} }
            TextField { objectName: "unnamedField"; width: 50; height: 20 }
            PressArea { width: 50; height: 20; name: "返回"; onClicked: {} }
            MouseArea { width: 50; height: 20 }
            MouseArea { width: 50; height: 20; visible: false; onClicked: {} }
            MouseArea { width: 50; height: 20; enabled: false; onClicked: {} }
            TextField { width: 50; height: 20; Accessible.role: Accessible.EditableText; Accessible.name: "请输入邮箱" }
            Button { width: 50; height: 20; text: "提交"; Accessible.role: Accessible.Button; Accessible.name: text }
            Button { objectName: "emptyButton"; width: 50; height: 20 }
        }
    )", QUrl("qrc:/check.qml"));
    std::unique_ptr<QObject> object(component.create());
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();
    auto *item = qobject_cast<QQuickItem *>(object.get());
    const QStringList found = AccessibleCheck::nameless(item);
    ASSERT_EQ(found.size(), 4) << found.join("\n").toStdString();
    EXPECT_TRUE(found[0].contains("\"nameless\"") && found[0].contains("no role, no name")) << found[0].toStdString();
    EXPECT_TRUE(found[1].contains("\"noRole\"") && found[1].endsWith("no role")) << found[1].toStdString();
    EXPECT_TRUE(found[2].contains("\"unnamedField\"") && found[2].endsWith("no role, no name")) << found[2].toStdString();
    EXPECT_TRUE(found[3].contains("\"emptyButton\"")) << found[3].toStdString();
}

TEST(AccessibleCheck, EveryScreenOfTheRouteTableAndTheMainScreensDialogs) {
    const std::unique_ptr<DevServer> server = startTestService();
    ASSERT_NE(server, nullptr);
    ClientUi ui(server->baseUrl(), false);
    Walk walk;
    // The start screen shows only until the first data is in.
    if (ui.nav()->topPath() == "/")
        walk.check(ui, "/");
    ASSERT_TRUE(ui.openScaffold());
    ui.settle();
    walk.check(ui, "/home/scaffold (节点)");
    std::cout << "The main screen as a screen reader reads it:\n"
              << AccessibleCheck::tree(QAccessible::queryAccessibleInterface(&ui.view)).join("\n").toStdString()
              << std::endl;
    ui.click(ui.named("tabButton1"));
    ASSERT_TRUE(ui.waitFor("menu_/user/account/switch"));
    walk.check(ui, "/home/scaffold (我的)");

    // The dialogs the main screen opens from its rows.
    for (const QString row : {"row_版本更新", "row_下载移动端"}) {
        QQuickItem *item = ui.named(row);
        ASSERT_NE(item, nullptr) << row.toStdString();
        if (QuickItems::reveal(item))
            ui.settle();
        ui.click(item);
        ASSERT_TRUE(waitUntil([&] { return ui.dialogs()->openCount() == 1; }, ClientUi::waitMs)) << row.toStdString();
        ui.settle();
        walk.check(ui, "dialog of " + row);
        ui.dialogs()->closeTop();
        ASSERT_TRUE(waitUntil([&] { return ui.dialogs()->openCount() == 0; }, ClientUi::waitMs));
        ui.settle();
    }

    // The dialogs of the node tab's footer, opened by the controls' press action as a screen
    // reader does.
    ui.click(ui.named("tabButton0"));
    ui.settle();
    for (const QString control : {"每日签到", "更多节点"}) {
        QQuickItem *item = AccessibleCheck::findNamed(ui.view.contentItem(), control);
        ASSERT_NE(item, nullptr) << control.toStdString();
        ASSERT_TRUE(AccessibleCheck::press(item)) << control.toStdString();
        ASSERT_TRUE(waitUntil([&] { return ui.dialogs()->openCount() == 1; }, ClientUi::waitMs)) << control.toStdString();
        ui.settle();
        walk.check(ui, "dialog of " + control);
        ui.dialogs()->closeTop();
        ASSERT_TRUE(waitUntil([&] { return ui.dialogs()->openCount() == 0; }, ClientUi::waitMs));
        ui.settle();
    }

    for (const QString &path : ui.nav()->router().routes()) {
        if (path == "/" || path == "/home/scaffold")
            continue;
        auto visit = ui.nav()->jump(locationOf(path));
        EXPECT_TRUE(ui.waitForPath(path)) << path.toStdString() << " did not open";
        walk.check(ui, path);
        while (ui.dialogs()->openCount() > 0) {
            walk.check(ui, "dialog on " + path);
            ui.dialogs()->closeTop();
            waitUntil([&] { return ui.dialogs()->openCount() == 0; }, ClientUi::waitMs);
        }
        ui.nav()->pushReplacementNamed("/home/scaffold");
        ASSERT_TRUE(ui.waitForPath("/home/scaffold")) << "back from " << path.toStdString();
    }

    std::cout << "Screens walked (" << walk.walked.size() << "):\n  " << walk.walked.join("\n  ").toStdString()
              << std::endl;
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.size() << " controls without a role or a name:\n"
                                       << walk.faults.join("\n").toStdString();
}
