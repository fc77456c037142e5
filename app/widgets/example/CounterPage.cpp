/*
 * Builds the example counter page from a default state, its reducer and effect, and gives its
 * store the count text and two dispatching invokables.
 */
#include "CounterPage.h"

#include "CounterAction.h"
#include "CounterEffect.h"
#include "CounterReducer.h"

CounterPage::CounterPage(const Env &env, const RouteParams &)
    : Page<CounterState>(env, CounterState{}, buildCounterReducer(), buildCounterEffect()) {}

QString CounterStore::countText() const {
    const CounterState &s = state();
    QString text = QStringLiteral("已点击 %1 次").arg(s.count);
    // The saved part is appended only after a save finished, e.g. count 3 saved at 2 gives 已点击 3
    // 次（已保存 2）.
    if (!s.savedText.isEmpty())
        text += QStringLiteral("（已保存 %1）").arg(s.savedText);
    return text;
}

void CounterStore::increment() {
    dispatch(CounterActionCreator::incrementAction());
}

void CounterStore::save() {
    dispatch(CounterActionCreator::saveAction());
}
