/*
 * Runs the whole client in an offscreen QQuickView with faked platform services, and gives screen
 * tests ways to find shown items by object name, wait for pages, click and save screenshots. The
 * constructor copies the fake environment's platform, swaps in the fake proxy channel and the
 * service root, builds the AppRoot and attaches it to the view. Every later helper reads through
 * that root or the view. The waits poll for up to waitMs and then settle, so a caller only looks
 * at a page once the stack's transition has ended.
 */
#include "support/ClientUi.h"

#include "api/CloudApi.h"
#include "data/Global.h"
#include "proxy/ProxyService.h"
#include "routers/Navigator.h"
#include "support/QuickItems.h"
#include "support/Screenshot.h"
#include "ui/OverlayModels.h"
#include "ui/ThemeManager.h"
#include "ui/UiKit.h"

#include <QQuickItem>

namespace {
// An item counts as shown only when it and every ancestor up to the scene root are visible with
// nonzero opacity, so a visible child of a fully transparent parent fails too.
bool shownOnScreen(QQuickItem *item) {
    for (QQuickItem *i = item; i; i = i->parentItem())
        if (!i->isVisible() || i->opacity() == 0)
            return false;
    return true;
}
} // namespace

ClientUi::ClientUi(const QString &apiRoot, bool dark) {
    // Stored before the AppRoot is built, so the preference is already present when the client
    // starts.
    if (dark)
        fakes.preferences.values.insert(ThemeManager::preferenceKey, "dark");
    // A copy: the shared fakes keep their own platform while this one has no window, the fake
    // channel and the given service root.
    Platform platform = fakes.env.platform;
    platform.window = nullptr;
    platform.proxyChannel = &channel;
    platform.apiRootOverride = apiRoot;
    root = std::make_unique<AppRoot>(platform);
    root->env().cloudApi->mirrorLocations.clear();
    // The fake channel starts nothing: this machine's ports are not the test's to look at.
    root->env().proxy->setPortCheck([](int) { return true; });
    root->attach(&view);
    view.show();
}

ClientUi::~ClientUi() {
    // Released in the body, before any member is destroyed, so the AppRoot goes while the view,
    // channel and fakes it was given still exist.
    root.reset();
}

Navigator *ClientUi::nav() const {
    return root->env().navigator;
}

DialogModel *ClientUi::dialogs() const {
    return root->uiKit()->dialogs();
}

QQuickItem *ClientUi::named(const QString &name) const {
    // Items that carry the name but are hidden are passed over, so a page leaving the stack does
    // not shadow the one arriving.
    return QuickItems::find(view.contentItem(),
                            [&](QQuickItem *i) { return i->objectName() == name && shownOnScreen(i); });
}

QString ClientUi::textOf(const QString &name) const {
    QQuickItem *item = named(name);
    return item ? item->property("text").toString() : QString();
}

bool ClientUi::settle() {
    QObject *stack = view.rootObject()->findChild<QObject *>("pageStack");
    // A missing page stack never satisfies the wait, so settle then fails after waitMs.
    if (!waitUntil([&] { return stack && !stack->property("busy").toBool(); }, waitMs))
        return false;
    // An always-false condition turns the wait into a fixed 450 ms pause.
    waitUntil([] { return false; }, 450);
    return true;
}

bool ClientUi::waitForPath(const QString &path) {
    return waitUntil([&] { return nav()->topPath() == path; }, waitMs) && settle();
}

bool ClientUi::waitFor(const QString &name) {
    return waitUntil([&] { return named(name) != nullptr; }, waitMs) && settle();
}

bool ClientUi::openScaffold() {
    if (!waitUntil([&] { return nav()->topPath() == "/home/guide" || nav()->topPath() == "/home/scaffold"; }, waitMs))
        return false;
    // Replacing rather than pushing leaves no guide page beneath the scaffold.
    if (nav()->topPath() == "/home/guide")
        nav()->pushReplacementNamed("/home/scaffold");
    return waitForPath("/home/scaffold") && waitUntil([&] { return root->env().global->globalApiLoaded(); }, waitMs);
}

void ClientUi::click(QQuickItem *item) {
    if (item)
        QuickItems::click(view, item);
}

QString ClientUi::shoot(const QString &file) {
    return Screenshot::save(view, file, waitMs);
}
