#include "CounterEffect.h"

#include "CounterAction.h"
#include "common/Clock.h"
#include "common/Logger.h"
#include "common/Tools.h"

namespace {

const QString tag = "/example/counter/effect";

// A negative amount is refused here: consuming the action keeps it from the reducer.
bool _onAddAction(const int &amount, const Context<CounterState> &ctx) {
    Logger::of(tag).log("_onAddAction");
    if (amount >= 0)
        return false;
    Logger::of(tag).log("_onAddAction, 不能减少，跳过.");
    Tools::showToast(ctx.env().toast, "不能减少");
    return true;
}

// Takes the context by value: the page may die while it sleeps.
QCoro::Task<> doSave(Context<CounterState> ctx) {
    co_await ctx.env().clock->sleep(300);
    if (!ctx.alive())
        co_return;
    ctx.dispatch(CounterActionCreator::savedAction(QString::number(ctx.state().count)));
}

// Saving goes on to the reducer (which raises isSaving) and finishes later.
bool _onSaveAction(const Context<CounterState> &ctx) {
    Logger::of(tag).log("_onSaveAction");
    if (ctx.state().isSaving)
        return true;
    ctx.spawn(doSave(ctx));
    return false;
}

} // namespace

Effect<CounterState> buildCounterEffect() {
    return Effect<CounterState>().on(CounterAction::add, &_onAddAction).on(CounterAction::save, &_onSaveAction);
}
