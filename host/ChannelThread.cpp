/*
 * Runs a MethodHandler on a QThread of its own. The constructor moves a worker there and queues
 * its start. send() queues each encoded call to the worker, which decodes it, asks the handler and
 * emits replied() through the ChannelThread. Events the handler reports are encoded and emitted as
 * reported(). Every step is queued to the one thread, so start() runs before any receive() and
 * calls are answered in order. The destructor raises the ending flag, blocks until stop() has run
 * behind the queued calls, then joins the thread and deletes the worker.
 */
#include "host/ChannelThread.h"

#include "host/MethodCodec.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcChannel, "tarvix.channel")

namespace {

/// Lives on the channel thread; owns the handler.
class ChannelWorker : public QObject {
public:
    ChannelWorker(ChannelThread::HandlerFactory factory, ChannelThread *owner)
        : m_factory(std::move(factory))
        , m_owner(owner) {}

    void start() {
        m_handler = m_factory();
        ChannelThread *owner = m_owner;
        // The reporter captures the owner, not the worker, and emits from the channel thread; an
        // event whose details the codec cannot encode is dropped with a warning.
        m_handler->setReporter([owner](const QString &event, const QVariantMap &details) {
            if (const std::optional<QByteArray> bytes = MethodCodec::encodeMethodCall(event, details))
                emit owner->reported(*bytes);
            else
                qCWarning(lcChannel) << "event" << event << "holds a type the codec does not carry";
        });
        m_handler->setEnding(m_owner->endingFlag());
        m_handler->launch();
    }

    void receive(quint64 id, const QByteArray &message) {
        QString error;
        const std::optional<MethodCall> call = MethodCodec::decodeMethodCall(message, &error);
        ChannelReply reply;
        if (!call) {
            qCWarning(lcChannel) << "malformed call:" << error;
            reply = ChannelReply::ofError(QStringLiteral("malformed-call"), error);
        } else {
            reply = m_handler->handle(call->method, call->arguments);
        }
        // A reply is emitted for every received id, malformed call or not, so each send() gets its
        // answer.
        emit m_owner->replied(id, MethodCodec::encodeReply(reply));
    }

    void stop() {
        if (m_handler)
            m_handler->shutdown();
        m_handler.reset();
    }

private:
    ChannelThread::HandlerFactory m_factory;
    ChannelThread *m_owner;
    std::unique_ptr<MethodHandler> m_handler;
};

} // namespace

ChannelThread::ChannelThread(HandlerFactory factory, QObject *parent)
    : QObject(parent) {
    auto *worker = new ChannelWorker(std::move(factory), this);
    worker->moveToThread(&m_thread);
    m_worker = worker;
    m_thread.setObjectName(QStringLiteral("proxy-channel"));
    m_thread.start();
    QMetaObject::invokeMethod(worker, [worker] { worker->start(); }, Qt::QueuedConnection);
}

ChannelThread::~ChannelThread() {
    // The way out must not wait for what a running call waits on (a start's probe of a service
    // that does not answer takes up to 8 s).
    m_ending = true;
    auto *worker = static_cast<ChannelWorker *>(m_worker);
    QMetaObject::invokeMethod(worker, [worker] { worker->stop(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete worker;
}

void ChannelThread::send(quint64 id, const QByteArray &message) {
    auto *worker = static_cast<ChannelWorker *>(m_worker);
    QMetaObject::invokeMethod(worker, [worker, id, message] { worker->receive(id, message); }, Qt::QueuedConnection);
}
