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
