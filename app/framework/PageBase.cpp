#include "framework/PageBase.h"

#include "framework/Broadcaster.h"
#include "framework/Env.h"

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
}

void PageBase::dispose() {
    if (m_disposed)
        return;
    if (m_started)
        dispatch(Action(Lifecycle::dispose));
    m_disposed = true;
    if (m_env.broadcaster)
        m_env.broadcaster->remove(this);
    markDead();
}
