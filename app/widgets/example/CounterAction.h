#pragma once

#include "framework/Action.h"

#include <QString>

enum class CounterAction { increment, add, save, saved };

/// Action creators: the only place actions of this page are made, so payload types stay right.
struct CounterActionCreator {
    static Action incrementAction() { return Action(CounterAction::increment); }
    static Action addAction(int amount) { return Action(CounterAction::add, amount); }
    static Action saveAction() { return Action(CounterAction::save); }
    static Action savedAction(QString text) { return Action(CounterAction::saved, std::move(text)); }
};
