#pragma once

#include "framework/Context.h"
#include "framework/Effect.h"
#include "framework/PageBase.h"
#include "framework/Reducer.h"

#include <memory>
#include <vector>

/// Binds a component's slice to its page's state: a get and a set.
template <class S, class C> struct Connector {
    std::function<C(const S &)> get;
    std::function<S(const S &, const C &)> set;
};

/// The connector of a component kept as one member of the page state.
template <class S, class C> Connector<S, C> memberConnector(C S::*member) {
    return {
        .get = [member](const S &s) { return s.*member; },
        .set =
            [member](const S &s, const C &c) {
                S next = s;
                next.*member = c;
                return next;
            },
    };
}

/// Maps the rows of a list in the page state to row components by item kind ("item", "group", …).
/// Row reducers see every action of the page, so they compare the id in the payload with their own.
template <class S, class Row> struct ListAdapter {
    std::function<std::vector<Row>(const S &)> get;
    std::function<S(const S &, std::vector<Row>)> set;
    std::function<QString(const Row &)> kindOf; // empty: every row is of kind ""
    std::map<QString, Reducer<Row>> rowReducers;
};

/// A page: its state record, its reducer and effect, and the components bound into it.
/// dispatch(): the page effect runs first, then each component effect; the first that consumes
/// the action stops it. Otherwise the page reducer runs, then every component reducer on its
/// slice; the page reports stateChanged() when the resulting record differs.
template <class S> class Page : public PageBase {
public:
    Page(const Env &env, S initial, Reducer<S> reducer, Effect<S> effect, QObject *parent = nullptr)
        : PageBase(env, parent)
        , m_state(std::move(initial))
        , m_reducer(std::move(reducer))
        , m_effect(std::move(effect))
        , m_handle(std::make_shared<PageHandle>()) {
        m_handle->env = &env;
        m_handle->dispatch = [this](const Action &a) { dispatch(a); };
        m_handle->spawn = [this](QCoro::Task<> task) { keep(std::move(task)); };
    }
    ~Page() override { markDead(); }

    const S &state() const { return m_state; }
    Context<S> context() const {
        return Context<S>(m_handle, [this] { return m_state; });
    }

    /// Adds a component: its own reducer and effect over the slice the connector selects.
    template <class C>
    void addComponent(Connector<S, C> connector, Reducer<C> reducer, Effect<C> effect = {}) {
        auto part = std::make_shared<Part<C>>(std::move(connector), std::move(reducer), std::move(effect));
        m_parts.push_back({
            [this, part](const Action &a) {
                return part->effect(
                    a, Context<C>(m_handle, [this, part] { return part->connector.get(m_state); }));
            },
            [part](const S &s, const Action &a) {
                C slice = part->connector.get(s);
                if (!part->reducer.handles(a))
                    return s;
                return part->connector.set(s, part->reducer(slice, a));
            },
        });
    }

    /// Adds a list adapter: every row of the list is reduced by the row component of its kind.
    template <class Row> void addAdapter(ListAdapter<S, Row> adapter) {
        auto a = std::make_shared<ListAdapter<S, Row>>(std::move(adapter));
        m_parts.push_back({
            [](const Action &) { return false; },
            [a](const S &s, const Action &action) {
                std::vector<Row> rows = a->get(s);
                bool touched = false;
                for (Row &row : rows) {
                    auto it = a->rowReducers.find(a->kindOf ? a->kindOf(row) : QString());
                    if (it != a->rowReducers.end() && it->second.handles(action)) {
                        row = it->second(row, action);
                        touched = true;
                    }
                }
                return touched ? a->set(s, std::move(rows)) : s;
            },
        });
    }

    void dispatch(const Action &action) override {
        if (!m_handle->alive)
            return;
        emit actionDispatched(action.key());
        const Context<S> ctx = context();
        if (m_effect(action, ctx))
            return;
        for (const auto &part : m_parts)
            if (m_handle->alive && part.effect(action))
                return;
        if (!m_handle->alive)
            return;
        S next = m_reducer(m_state, action);
        for (const auto &part : m_parts)
            next = part.reduce(next, action);
        if (!(next == m_state)) {
            m_state = std::move(next);
            emit stateChanged();
        }
    }

    /// Number of async tasks still running for this page.
    int runningTasks() {
        prune();
        return static_cast<int>(m_tasks.size());
    }

protected:
    void markDead() override {
        m_handle->alive = false;
        m_handle->dispatch = nullptr;
        m_handle->spawn = nullptr;
        // Dropping the tasks does not stop the coroutines; they resume, see a dead context and end.
        m_tasks.clear();
    }

private:
    template <class C> struct Part {
        Part(Connector<S, C> c, Reducer<C> r, Effect<C> e)
            : connector(std::move(c))
            , reducer(std::move(r))
            , effect(std::move(e)) {}
        Connector<S, C> connector;
        Reducer<C> reducer;
        Effect<C> effect;
    };
    struct ErasedPart {
        std::function<bool(const Action &)> effect;
        std::function<S(const S &, const Action &)> reduce;
    };

    void keep(QCoro::Task<> task) {
        prune();
        if (!task.isReady())
            m_tasks.push_back(std::move(task));
    }
    void prune() {
        std::erase_if(m_tasks, [](const QCoro::Task<> &t) { return t.isReady(); });
    }

    S m_state;
    Reducer<S> m_reducer;
    Effect<S> m_effect;
    std::shared_ptr<PageHandle> m_handle;
    std::vector<ErasedPart> m_parts;
    std::vector<QCoro::Task<>> m_tasks;
};
