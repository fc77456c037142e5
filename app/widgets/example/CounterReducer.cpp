/*
 * Pure transitions of the example counter: each handler copies the state, changes one or two
 * fields and returns the copy, leaving the input untouched.
 */
#include "CounterReducer.h"

#include "CounterAction.h"

namespace {

CounterState _onIncrement(const CounterState &s) {
    CounterState next = s;
    ++next.count;
    return next;
}

CounterState _onAdd(const CounterState &s, const int &amount) {
    CounterState next = s;
    // Only non-negative amounts get here, because the effect consumes negative ones first.
    next.count += amount;
    return next;
}

CounterState _onSave(const CounterState &s) {
    CounterState next = s;
    next.isSaving = true;
    return next;
}

// Ends the save that _onSave began and keeps the count text that doSave delivered.
CounterState _onSaved(const CounterState &s, const QString &text) {
    CounterState next = s;
    next.isSaving = false;
    next.savedText = text;
    return next;
}

} // namespace

Reducer<CounterState> buildCounterReducer() {
    return Reducer<CounterState>()
        .on(CounterAction::increment, &_onIncrement)
        .on(CounterAction::add, &_onAdd)
        .on(CounterAction::save, &_onSave)
        .on(CounterAction::saved, &_onSaved);
}
