#include "framework/Broadcaster.h"

#include "framework/PageBase.h"

#include <algorithm>

void Broadcaster::add(PageBase *page) {
    if (std::find(m_pages.begin(), m_pages.end(), page) == m_pages.end())
        m_pages.push_back(page);
}

void Broadcaster::remove(PageBase *page) {
    std::erase(m_pages, page);
}

void Broadcaster::broadcast(const Action &action) {
    // A page may die while an earlier page handles the action: deliver only to pages still registered.
    const std::vector<PageBase *> snapshot = m_pages;
    for (PageBase *page : snapshot)
        if (std::find(m_pages.begin(), m_pages.end(), page) != m_pages.end())
            page->dispatch(action);
}
