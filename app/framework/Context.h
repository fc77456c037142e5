#pragma once

#include "framework/Action.h"
#include "framework/Broadcaster.h"
#include "common/Env.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

/// Shared between a page and every context its effects hold. It outlives the page, so a task
/// that resumes after its page died finds `alive == false` and does nothing.
struct PageHandle {
    bool alive = true;
    const Env *env = nullptr;
    std::function<void(const Action &)> dispatch;
    std::function<void(QCoro::Task<>)> spawn;
};

/// What an effect receives: the current state, dispatch within the page, broadcast to every live
/// page, the services, and a place to keep its async work. Cheap to copy: effects take it by value
/// into their tasks and test `alive()` after every co_await. Every call on a dead context is a no-op.
template <class S> class Context {
public:
    Context(std::shared_ptr<PageHandle> handle, std::function<S()> getter)
        : m_handle(std::move(handle))
        , m_getter(std::move(getter)) {}

    bool alive() const { return m_handle && m_handle->alive; }
    /// The state now (a copy); the default state once the page died.
    S state() const { return alive() ? m_getter() : S{}; }
    void dispatch(const Action &action) const {
        if (alive())
            m_handle->dispatch(action);
    }
    void broadcast(const Action &action) const {
        if (alive() && m_handle->env->broadcaster)
            m_handle->env->broadcaster->broadcast(action);
    }
    const Env &env() const { return *m_handle->env; }
    /// Keeps a started task with the page. The task must check `alive()` after each suspension.
    void spawn(QCoro::Task<> task) const {
        if (alive() && m_handle->spawn)
            m_handle->spawn(std::move(task));
    }

private:
    std::shared_ptr<PageHandle> m_handle;
    std::function<S()> m_getter;
};
