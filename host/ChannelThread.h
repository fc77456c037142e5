#pragma once

#include "platform/ProxyChannel.h"

#include <QByteArray>
#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

/// Answers decoded method calls. Lives on the channel thread and is called there only.
class MethodHandler {
public:
    using Reporter = std::function<void(const QString &event, const QVariantMap &details)>;

    virtual ~MethodHandler() = default;
    /// Work to do once, on the channel thread, before the first call is answered.
    virtual void launch() {}
    /// Work to do once when the channel closes (the program ends), after the last call.
    virtual void shutdown() {}
    virtual ChannelReply handle(const QString &method, const QVariant &arguments) = 0;

    /// Set by the channel before launch(): how the handler tells App of an event on its own.
    void setReporter(Reporter reporter) { m_reporter = std::move(reporter); }
    /// Set by the channel before launch(): true from the moment the program is ending, read from
    /// the channel thread while a call runs, so that a long wait inside it gives up.
    void setEnding(const std::atomic<bool> *ending) { m_ending = ending; }

protected:
    /// Null when no channel runs the handler (tests).
    const std::atomic<bool> *ending() const { return m_ending; }
    void report(const QString &event, const QVariantMap &details) const {
        if (m_reporter)
            m_reporter(event, details);
    }

private:
    Reporter m_reporter;
    const std::atomic<bool> *m_ending = nullptr;
};

/// The host's end of the proxy channel: one thread of its own on which encoded calls are
/// decoded and answered one after another, in arrival order. Child processes started by the
/// handler are waited for there, so a slow script never freezes the window. Replies come back
/// as queued signals on the thread that owns this object (the GUI thread).
class ChannelThread : public QObject {
    Q_OBJECT
public:
    using HandlerFactory = std::function<std::unique_ptr<MethodHandler>()>;

    /// The factory runs on the channel thread, so everything the handler creates lives there.
    explicit ChannelThread(HandlerFactory factory, QObject *parent = nullptr);
    /// Tells a call that is running that the program ends, answers the calls already queued, lets
    /// the handler shut down, then ends the thread.
    ~ChannelThread() override;

    /// Queues one encoded call; its reply arrives later through replied() with the same id.
    void send(quint64 id, const QByteArray &message);

signals:
    void replied(quint64 id, const QByteArray &reply);
    /// An event the handler reported, encoded as a method call (name and details).
    void reported(const QByteArray &event);

public:
    /// True once the program ends (set first thing in the destructor).
    const std::atomic<bool> *endingFlag() const { return &m_ending; }

private:
    QThread m_thread;
    QObject *m_worker = nullptr;
    std::atomic<bool> m_ending{false};
};
