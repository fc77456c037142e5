#pragma once

#include "platform/ProxyChannel.h"

#include <QByteArray>
#include <QObject>
#include <QThread>
#include <functional>
#include <memory>

/// Answers decoded method calls. Lives on the channel thread and is called there only.
class MethodHandler {
public:
    virtual ~MethodHandler() = default;
    /// Work to do once, on the channel thread, before the first call is answered.
    virtual void launch() {}
    virtual ChannelReply handle(const QString &method, const QVariant &arguments) = 0;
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
    /// Answers the calls already queued, then ends the thread.
    ~ChannelThread() override;

    /// Queues one encoded call; its reply arrives later through replied() with the same id.
    void send(quint64 id, const QByteArray &message);

signals:
    void replied(quint64 id, const QByteArray &reply);

private:
    QThread m_thread;
    QObject *m_worker = nullptr;
};
