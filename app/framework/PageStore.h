#pragma once

#include "framework/PageBase.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

/// Base of every page's QML store: the view reads derived properties (NOTIFY changed) and calls
/// invokables that only dispatch. Derived stores add their properties; C++ decides, QML lays out.
class PageStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Stores are made with their page")
public:
    explicit PageStore(PageBase *page, QObject *parent = nullptr);
    PageBase *page() const { return m_page; }

    /// The view tells the page it was built (Lifecycle::build).
    Q_INVOKABLE void viewBuilt();

signals:
    void changed();

private:
    QPointer<PageBase> m_page;
};

/// The typed base of a page's store: the view's properties read `state()`, its invokables
/// `dispatch`. A store reads nothing but its page's state; whatever it shows from the session or a
/// service reaches that state first. The store is a child of its page and dies with it.
template <class P> class StoreOf : public PageStore {
public:
    explicit StoreOf(P *page)
        : PageStore(page, page)
        , m_page(page) {}

    const auto &state() const { return m_page->state(); }
    void dispatch(const Action &action) const { m_page->dispatch(action); }

protected:
    P *m_page;
};
