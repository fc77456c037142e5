#include "host/QtProxyChannel.h"

#include "host/ChannelThread.h"
#include "host/MethodCodec.h"

#include <QCoro/QCoroSignal>

namespace {

/// One call in flight; its signal resumes the awaiting coroutine.
class PendingCall : public QObject {
    Q_OBJECT
signals:
    void done(const QByteArray &reply);
};

} // namespace

QtProxyChannel::QtProxyChannel(ChannelThread &host, QObject *parent)
    : QObject(parent)
    , m_host(host) {
    connect(&m_host, &ChannelThread::replied, this, &QtProxyChannel::onReplied, Qt::QueuedConnection);
    connect(&m_host, &ChannelThread::reported, this, &QtProxyChannel::onReported, Qt::QueuedConnection);
}

QCoro::Task<ChannelReply> QtProxyChannel::invokeMethod(QString method, QVariantMap arguments) {
    // Methods without arguments travel with null, as the host expects. The task is a named local:
    // g++ 12 destroys temporaries inside a co_await expression twice.
    const QVariant value = arguments.isEmpty() ? QVariant() : QVariant(arguments);
    QCoro::Task<ChannelReply> call = invokeRaw(method, value);
    ChannelReply reply = co_await call;
    co_return reply;
}

QCoro::Task<ChannelReply> QtProxyChannel::invokeRaw(QString method, QVariant arguments) {
    const std::optional<QByteArray> message = MethodCodec::encodeMethodCall(method, arguments);
    if (!message)
        co_return ChannelReply::ofError(QStringLiteral("unencodable-call"),
                                        QStringLiteral("the arguments hold a type the codec does not carry"));
    PendingCall pending;
    const quint64 id = ++m_nextId;
    m_pending.insert(id, &pending);
    m_host.send(id, *message);
    auto replied = qCoro(&pending, &PendingCall::done);
    const QByteArray reply = co_await replied;
    co_return MethodCodec::decodeReply(reply);
}

void QtProxyChannel::onReplied(quint64 id, const QByteArray &reply) {
    const QPointer<QObject> pending = m_pending.take(id);
    // The caller may have gone away meanwhile; its reply is dropped then.
    if (auto *call = static_cast<PendingCall *>(pending.data()))
        emit call->done(reply);
}

void QtProxyChannel::onReported(const QByteArray &event) {
    const std::optional<MethodCall> call = MethodCodec::decodeMethodCall(event);
    if (!call || !m_eventReceiver)
        return;
    m_eventReceiver(ChannelEvent{call->method, call->arguments.toMap()});
}

#include "QtProxyChannel.moc"
