/*
 * Keeps the page stack as a vector of entries, each holding a fresh id, its location, the path
 * without its query, the built page and, for a jump, a shared one-shot outcome. Both ways onto the
 * stack, jump and pushReplacementNamed, first try returnToResident, then build through the router,
 * start the page and emit pushed or replaced, then changed. Entries that are popped or replaced go
 * through retire, which disposes the page, parks it in m_retired, settles any waiting jump and
 * emits finished. A parked page is freed by release on a later event-loop turn, called by the view
 * once one is attached, or by retire itself otherwise.
 */
#include "routers/Navigator.h"

#include "common/Kplatform.h"
#include "common/Logger.h"
#include "common/Tools.h"
#include "common/Env.h"
#include "platform/SystemServices.h"

#include <QTimer>
#include <algorithm>
#include <optional>

namespace {
const Logger &log() {
    return Logger::of("/routers/navigator");
}
} // namespace

Navigator::Navigator(const Env &env, const Router &router, QObject *parent)
    : QObject(parent)
    , m_env(env)
    , m_router(router) {}

Navigator::~Navigator() {
    // Pages die before the services they were built with.
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
        if (it->page.page)
            it->page.page->dispose();
    m_stack.clear();
    m_retired.clear();
}

// The id is taken even when the build fails, so ids only grow; for "/node/home?from=x" the path is
// "/node/home".
Navigator::Entry Navigator::make(const QString &location) {
    Entry e;
    e.id = m_nextId++;
    e.location = location;
    e.path = Router::parse(location).first;
    e.page = m_router.build(m_env, location);
    return e;
}

void Navigator::start(const QString &initialLocation) {
    // Once any page is on the stack a second call does nothing, so it cannot replace the first
    // page.
    if (!m_stack.empty())
        return;
    pushReplacementNamed(initialLocation);
}

// Acts only when the path is a whole-run route already in the stack: it pops every entry above its
// topmost occurrence, retiring each with an invalid result. The loop ends because pageAt proved
// such an entry exists; with the resident page already on top nothing is popped, yet changed is
// still emitted.
bool Navigator::returnToResident(const QString &location) {
    const QString path = Router::parse(location).first;
    if (!m_router.livesWholeRun(path) || !pageAt(path))
        return false;
    log().log("back to the resident page: " + path);
    while (m_stack.back().path != path) {
        Entry e = std::move(m_stack.back());
        m_stack.pop_back();
        emit popped(e.id);
        retire(std::move(e), QVariant());
    }
    emit changed();
    return true;
}

QCoro::Task<QVariant> Navigator::jump(QString location) {
    log().log("jump: " + location);
    if (returnToResident(location))
        co_return QVariant();
    Entry e = make(location);
    if (!e.page)
        co_return QVariant();
    // Id, page, store and view are read before the entry is moved into the vector, since e is
    // empty after the move.
    const int id = e.id;
    PageBase *page = e.page.page.get();
    QObject *store = e.page.store;
    const QUrl view = e.page.view;
    // One reference stays in the entry for retire to settle and one here to wait on, so the wait
    // still completes after the entry is gone.
    const auto outcome = std::make_shared<OneShot>();
    e.outcome = outcome;
    m_stack.push_back(std::move(e));
    // initState before the view is built, as every page expects.
    page->start();
    emit pushed(id, view, store);
    emit changed();
    // A page that left the stack while starting has settled already.
    auto result = outcome->wait();
    co_return co_await result;
}

void Navigator::back(const QVariant &result) {
    // The bottom page is never popped: with one entry or none this returns and nothing is retired.
    if (m_stack.size() <= 1)
        return;
    Entry e = std::move(m_stack.back());
    m_stack.pop_back();
    log().log("back: " + e.location);
    // popped and changed go out before retire, so the view hears of the pop before finished and
    // the waiting jump's result.
    emit popped(e.id);
    emit changed();
    // A valid result passed in wins; otherwise the page's own result() is what the jump receives.
    QVariant value = result.isValid() ? result : (e.page.page ? e.page.page->result() : QVariant());
    retire(std::move(e), value);
}

void Navigator::pushReplacementNamed(const QString &location) {
    log().log("pushReplacementNamed: " + location);
    if (returnToResident(location))
        return;
    Entry e = make(location);
    if (!e.page)
        return;
    const int id = e.id;
    PageBase *page = e.page.page.get();
    QObject *store = e.page.store;
    const QUrl view = e.page.view;
    // On an empty stack the new entry is pushed; otherwise it takes the top slot in place and the
    // old entry is retired only after the new page has started and the signals went out, so its
    // pending jump completes with an invalid QVariant.
    std::optional<Entry> old;
    if (!m_stack.empty()) {
        old = std::move(m_stack.back());
        m_stack.back() = std::move(e);
    } else {
        m_stack.push_back(std::move(e));
    }
    page->start();
    if (old)
        emit replaced(id, view, store);
    else
        emit pushed(id, view, store);
    emit changed();
    if (old)
        retire(std::move(*old), QVariant());
}

void Navigator::retire(Entry entry, const QVariant &result) {
    if (entry.page.page)
        entry.page.page->dispose();
    const int id = entry.id;
    // The page may be the caller (a page replacing itself), so it goes later: when its view is
    // gone, or without a view on the next turn of the event loop.
    m_retired.emplace(id, std::move(entry.page));
    // With no view attached nothing else calls release, so it is scheduled here.
    if (!m_viewAttached)
        release(id);
    // Entries made by pushReplacementNamed have no outcome; only a jump's entry settles one.
    if (entry.outcome)
        entry.outcome->settle(result);
    emit finished(id, result);
}

QCoro::Task<> Navigator::openWebview(QString address, QString title) {
    log().log("openWebview: " + title + " " + address);
    // Only a strictly parsed http or https URL reaches the opener; any other address, a missing
    // opener or an open that yields false ends in the toast.
    const QUrl url(address, QUrl::StrictMode);
    const bool web =
        url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
    UrlOpener *opener = m_env.platform.urlOpener;
    bool opened = false;
    if (web && opener) {
        auto open = opener->open(url.toString(QUrl::FullyEncoded));
        opened = co_await open;
    }
    if (!opened)
        Tools::showToast(m_env.toast, "无法打开链接: " + address);
}

QString Navigator::topPath() const {
    return m_stack.empty() ? QString() : m_stack.back().path;
}

QStringList Navigator::paths() const {
    QStringList list;
    for (const Entry &e : m_stack)
        list << e.path;
    return list;
}

PageBase *Navigator::top() const {
    return m_stack.empty() ? nullptr : m_stack.back().page.page.get();
}

PageBase *Navigator::pageAt(const QString &path) const {
    // Searches from the top, so when a path is in the stack twice the upper page is returned.
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
        if (it->path == path)
            return it->page.page.get();
    return nullptr;
}

bool Navigator::contains(const PageBase *page) const {
    return page && std::any_of(m_stack.begin(), m_stack.end(),
                               [page](const Entry &e) { return e.page.page.get() == page; });
}

// Returns whether a page was popped, false when only the first page (or none) is left.
bool Navigator::backKey() {
    if (m_stack.size() <= 1)
        return false;
    back();
    return true;
}

void Navigator::release(int id) {
    // Never inside the caller's own stack: a view can go while its page is still dispatching.
    QTimer::singleShot(0, this, [this, id] { m_retired.erase(id); });
}

void Navigator::attachView() {
    // Affects only entries retired from now on; releases already scheduled still run.
    m_viewAttached = true;
}

// Gives the same id, view and store that pushed carried, for every entry still in the stack.
QVariantList Navigator::entries() const {
    QVariantList list;
    for (const Entry &e : m_stack)
        list << QVariantMap{
            {"id", e.id}, {"view", e.page.view}, {"store", QVariant::fromValue(e.page.store)}};
    return list;
}
