#include "CounterPage.h"

#include "CounterAction.h"
#include "CounterEffect.h"
#include "CounterReducer.h"

std::unique_ptr<Page<CounterState>> makeCounterPage(const Env &env) {
    return std::make_unique<Page<CounterState>>(env, CounterState{}, buildCounterReducer(), buildCounterEffect());
}

CounterStore::CounterStore(Page<CounterState> *page, QObject *parent)
    : PageStore(page, parent)
    , m_page(page) {}

QString CounterStore::countText() const {
    const CounterState &s = m_page->state();
    QString text = QStringLiteral("已点击 %1 次").arg(s.count);
    if (!s.savedText.isEmpty())
        text += QStringLiteral("（已保存 %1）").arg(s.savedText);
    return text;
}

void CounterStore::increment() {
    m_page->dispatch(CounterActionCreator::incrementAction());
}

void CounterStore::save() {
    m_page->dispatch(CounterActionCreator::saveAction());
}
