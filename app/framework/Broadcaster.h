#pragma once

#include "framework/Action.h"

#include <vector>

class PageBase;

/// Delivers an action to every live page. Pages register when they start and leave when they die.
class Broadcaster {
public:
    void add(PageBase *page);
    void remove(PageBase *page);
    void broadcast(const Action &action);
    int livePageCount() const { return static_cast<int>(m_pages.size()); }

private:
    std::vector<PageBase *> m_pages;
};
