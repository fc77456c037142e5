#pragma once

#include "framework/Action.h"
#include "session/Session.h"

#include <QDebug>
#include <functional>
#include <map>

/// The reducers of one state type, one pure function per action type.
/// `on(NodeAction::x, &fn)` takes `S fn(const S&)` or `S fn(const S&, const Payload&)`; an action
/// whose payload has another type than the function expects leaves the state as it is.
template <class S> class Reducer {
public:
    using Fn = std::function<S(const S &, const Action &)>;

    template <class E> Reducer &on(E type, S (*fn)(const S &)) {
        m_fns[Action(type).key()] = [fn](const S &s, const Action &) { return fn(s); };
        return *this;
    }
    template <class E, class P> Reducer &on(E type, S (*fn)(const S &, const P &)) {
        m_fns[Action(type).key()] = [fn](const S &s, const Action &a) {
            if (const P *p = a.payload<P>())
                return fn(s, *p);
            qWarning("reducer: payload of %s has the wrong type", a.payloadTypeName());
            return s;
        };
        return *this;
    }
    /// A reducer over the whole action, for handlers that need more than the payload.
    template <class E> Reducer &onAction(E type, Fn fn) {
        m_fns[Action(type).key()] = std::move(fn);
        return *this;
    }

    /// Keeps the page's copy of the session (`member`) equal to the session's value.
    template <class T = S> Reducer &followSession(SessionData T::*member) {
        m_fns[Action(SessionAction::changed).key()] = [member](const S &s, const Action &a) {
            const SessionData *session = a.payload<SessionData>();
            if (!session || s.*member == *session)
                return s;
            S next = s;
            next.*member = *session;
            return next;
        };
        return *this;
    }

    bool handles(const Action &a) const { return m_fns.contains(a.key()); }
    S operator()(const S &state, const Action &a) const {
        auto it = m_fns.find(a.key());
        return it == m_fns.end() ? state : it->second(state, a);
    }

private:
    std::map<ActionKey, Fn> m_fns;
};
