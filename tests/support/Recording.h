#pragma once

#include "framework/PageBase.h"
#include "session/Session.h"

#include <QList>
#include <algorithm>
#include <vector>

/// A page that records every action it receives (broadcasts, and the session it follows).
class RecordingPage : public PageBase {
    Q_OBJECT
public:
    using PageBase::PageBase;
    void dispatch(const Action &action) override { actions.push_back(action); }
    template <class E> int count(E type) const {
        return static_cast<int>(
            std::count_if(actions.begin(), actions.end(), [type](const Action &a) { return a.is(type); }));
    }
    /// The session's switching mark each time it changed, in order.
    QList<bool> switching() const;
    /// The session values received, in order.
    QList<SessionData> sessions() const;
    std::vector<Action> actions;

protected:
    void markDead() override {}
};

/// Records the actions a real page dispatches to itself (its own, broadcasts and the session).
class ActionLog : public QObject {
    Q_OBJECT
public:
    explicit ActionLog(PageBase *page);
    template <class E> int count(E type) const {
        return static_cast<int>(std::count_if(
            keys.begin(), keys.end(), [type](const ActionKey &k) { return k == Action(type).key(); }));
    }
    std::vector<ActionKey> keys;
};
