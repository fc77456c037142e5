#pragma once

#include "framework/Context.h"

#include <QDebug>
#include <functional>
#include <map>
#include <type_traits>

/// The effects of one state type, one handler per action type. A handler decides synchronously:
/// returning true consumes the action, returning false (or void) lets it go on to the reducers.
/// Async work is started inside the handler and kept with `ctx.spawn(...)`.
template <class S> class Effect {
public:
    using Fn = std::function<bool(const Action &, const Context<S> &)>;

    template <class E, class R>
    Effect &on(E type, R (*fn)(const Context<S> &)) {
        m_fns[Action(type).key()] = [fn](const Action &, const Context<S> &ctx) { return call(fn, ctx); };
        return *this;
    }
    template <class E, class R, class P>
    Effect &on(E type, R (*fn)(const P &, const Context<S> &)) {
        m_fns[Action(type).key()] = [fn](const Action &a, const Context<S> &ctx) {
            if (const P *p = a.payload<P>())
                return call(fn, *p, ctx);
            qWarning("effect: payload of %s has the wrong type", a.payloadTypeName());
            return true; // a malformed action never reaches the reducers either
        };
        return *this;
    }
    template <class E> Effect &onAction(E type, Fn fn) {
        m_fns[Action(type).key()] = std::move(fn);
        return *this;
    }

    /// Runs the handler of the action; true when it consumed the action.
    bool operator()(const Action &a, const Context<S> &ctx) const {
        auto it = m_fns.find(a.key());
        return it != m_fns.end() && it->second(a, ctx);
    }

private:
    template <class F, class... A> static bool call(F fn, A &&...args) {
        if constexpr (std::is_void_v<std::invoke_result_t<F, A...>>) {
            fn(std::forward<A>(args)...);
            return false;
        } else {
            return static_cast<bool>(fn(std::forward<A>(args)...));
        }
    }
    std::map<ActionKey, Fn> m_fns;
};
