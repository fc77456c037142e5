#pragma once

#include "common/OneShot.h"
#include "routers/Router.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>
#include <map>
#include <memory>
#include <vector>

/// The page stack. Pages move by route location: `jump` pushes and completes with the pushed
/// page's result when it is popped, `back` pops, `pushReplacementNamed` replaces the top page,
/// `openWebview` hands an address to the system browser. A page that lives for the whole run is
/// never built twice: going to it while it is in the stack pops back to it. The QML StackView of the root view
/// follows the signals; when a view is attached the C++ page lives until its view is gone.
class Navigator : public QObject {
    Q_OBJECT
    Q_PROPERTY(int depth READ depth NOTIFY changed)
    Q_PROPERTY(QString topPath READ topPath NOTIFY changed)
public:
    Navigator(const Env &env, const Router &router, QObject *parent = nullptr);
    ~Navigator() override;

    /// Shows the first page (the initial route is "/").
    void start(const QString &initialLocation = QStringLiteral("/"));

    /// Pushes the page of `location`; completes with its result when it is popped (an invalid
    /// QVariant when popped without one, or replaced).
    QCoro::Task<QVariant> jump(QString location);
    /// Pops the top page with an optional result. The first page is never popped.
    void back(const QVariant &result = {});
    void pushReplacementNamed(const QString &location);
    /// On desktop: the system browser; a failure shows "无法打开链接: " and the address. Only web
    /// addresses (http, https) are handed over.
    QCoro::Task<> openWebview(QString address, QString title);

    int depth() const { return static_cast<int>(m_stack.size()); }
    QString topPath() const;
    QStringList paths() const;
    PageBase *top() const;
    bool isTop(const PageBase *page) const { return page && top() == page; }
    bool contains(const PageBase *page) const;
    /// The topmost page of a path in the stack, or nullptr.
    PageBase *pageAt(const QString &path) const;
    const Router &router() const { return m_router; }

    /// The user's back key: pops when a page is over the first one.
    Q_INVOKABLE bool backKey();
    /// The view of entry `id` is gone; its page may go too.
    Q_INVOKABLE void release(int id);
    /// Called once by the root view: pages then live until their views are released.
    Q_INVOKABLE void attachView();
    /// The stack as the root view needs it on attaching: [{id, view, store}], bottom first.
    Q_INVOKABLE QVariantList entries() const;

signals:
    void pushed(int id, const QUrl &view, QObject *store);
    void replaced(int id, const QUrl &view, QObject *store);
    void popped(int id);
    /// The entry left the stack with this result (what `jump` waits for).
    void finished(int id, const QVariant &result);
    void changed();

private:
    struct Entry {
        int id = 0;
        QString location;
        QString path;
        RoutePage page;
        /// What a `jump` to this entry waits for.
        std::shared_ptr<OneShot> outcome;
    };
    Entry make(const QString &location);
    /// When `location` is a whole-run page already in the stack: pops what lies above it.
    bool returnToResident(const QString &location);
    void retire(Entry entry, const QVariant &result);

    const Env &m_env;
    const Router &m_router;
    std::vector<Entry> m_stack;
    std::map<int, RoutePage> m_retired;
    bool m_viewAttached = false;
    int m_nextId = 1;
};
