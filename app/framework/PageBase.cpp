/*
 * Starts and ends a page. start registers the page with the broadcaster, dispatches initState,
 * then feeds it the session value now and on every change. dispose dispatches dispose, cuts those
 * links and marks the page dead. Each of the two runs at most once.
 */
#include "framework/PageBase.h"

#include "framework/Broadcaster.h"
#include "common/Env.h"
#include "session/Session.h"

PageBase::PageBase(const Env &env, QObject *parent)
    : QObject(parent)
    , m_env(env) {}

PageBase::~PageBase() {
    if (m_env.broadcaster)
        m_env.broadcaster->remove(this);
}

void PageBase::start() {
    if (m_started)
        return;
    m_started = true;
    if (m_env.broadcaster)
        m_env.broadcaster->add(this);
    dispatch(Action(Lifecycle::initState));
    // Every page follows the session: its change arrives as an action the page may reduce.
    if (Session *session = m_env.session) {
        connect(session, &Session::changed, this, &PageBase::followSession);
        followSession();
    }
}

void PageBase::followSession() {
    if (isAlive() && m_env.session)
        dispatch(Action(SessionAction::changed, m_env.session->value()));
}

void PageBase::dispose() {
    if (m_disposed)
        return;
    if (m_started)
        dispatch(Action(Lifecycle::dispose));
    // The flag is set only after the dispose action, so isAlive stays true while the page handles
    // it.
    m_disposed = true;
    if (m_env.session)
        disconnect(m_env.session, nullptr, this, nullptr);
    if (m_env.broadcaster)
        m_env.broadcaster->remove(this);
    markDead();
}
