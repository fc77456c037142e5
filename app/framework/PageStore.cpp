/*
 * Relays the page's stateChanged as changed for QML and turns viewBuilt into a build action. Once
 * the page is gone, viewBuilt does nothing.
 */
#include "framework/PageStore.h"

PageStore::PageStore(PageBase *page, QObject *parent)
    : QObject(parent)
    , m_page(page) {
    connect(page, &PageBase::stateChanged, this, &PageStore::changed);
}

void PageStore::viewBuilt() {
    if (m_page)
        m_page->dispatch(Action(Lifecycle::build));
}
