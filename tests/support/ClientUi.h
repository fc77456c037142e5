#pragma once

#include "main/AppRoot.h"
#include "support/FakeProxyChannel.h"
#include "support/TestWorld.h"

#include <QQuickView>
#include <memory>

class DialogModel;
class Navigator;
class QQuickItem;

/// The whole client in a real window, offscreen, with faked platform services, pointed at a
/// service address: what the screen tests drive. Items are found by object name among those shown.
class ClientUi {
public:
    static constexpr int waitMs = 30000;

    ClientUi(const QString &apiRoot, bool dark);
    ~ClientUi();

    Navigator *nav() const;
    DialogModel *dialogs() const;
    /// The first shown item with this object name; null when none.
    QQuickItem *named(const QString &name) const;
    /// Its "text" property; empty when the item is not shown.
    QString textOf(const QString &name) const;
    /// Waits for the page stack to rest, then a little longer for the transitions' last frames.
    bool settle();
    bool waitForPath(const QString &path);
    bool waitFor(const QString &name);
    /// From the guide or the scaffold to the scaffold with the global data loaded.
    bool openScaffold();
    void click(QQuickItem *item);
    /// Saves the window to `file`; empty when saved, else what went wrong.
    QString shoot(const QString &file);

    TestWorld fakes;
    FakeProxyChannel channel;
    QQuickView view;
    std::unique_ptr<AppRoot> root;
};
