#pragma once

#include "framework/Action.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

struct Env;

/// The type-independent face of a page: what the navigator, the broadcaster and the QML store need.
class PageBase : public QObject {
    Q_OBJECT
public:
    explicit PageBase(const Env &env, QObject *parent = nullptr);
    ~PageBase() override;

    virtual void dispatch(const Action &action) = 0;
    /// Registers with the broadcaster, dispatches initState, then follows the session: the
    /// current value and every change reach the page as SessionAction::changed.
    void start();
    /// Dispatches dispose, leaves the broadcaster; from then on the page and its tasks are dead.
    void dispose();
    bool isAlive() const { return m_started && !m_disposed; }
    const Env &env() const { return m_env; }

    /// A result handed back to whoever pushed this page (see Navigator::jump).
    QVariant result() const { return m_result; }
    void setResult(const QVariant &result) { m_result = result; }

signals:
    /// The state record was replaced by a different one.
    void stateChanged();
    /// An action reached the page (before its effects ran): a trace for tests and debugging.
    void actionDispatched(const ActionKey &key);

protected:
    virtual void markDead() = 0;

private slots:
    void followSession();

private:
    const Env &m_env;
    bool m_started = false;
    bool m_disposed = false;
    QVariant m_result;
};
