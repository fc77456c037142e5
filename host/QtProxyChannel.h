#pragma once

#include "platform/ProxyChannel.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class ChannelThread;

/// App's end of the proxy channel "com.vexolin.channel/proxy_service": encodes each call with
/// the standard method codec, hands it to the host's channel thread, and resumes the caller on
/// the GUI thread with the decoded reply. Nothing but bytes crosses the threads.
class QtProxyChannel : public QObject, public ProxyChannel {
    Q_OBJECT
public:
    static constexpr const char *name = "com.vexolin.channel/proxy_service";

    explicit QtProxyChannel(ChannelThread &host, QObject *parent = nullptr);
    QCoro::Task<ChannelReply> invokeMethod(QString method, QVariantMap arguments) override;
    void setEventReceiver(EventReceiver receiver) override { m_eventReceiver = std::move(receiver); }

    /// The same with any codec value as arguments (null for the methods without any).
    QCoro::Task<ChannelReply> invokeRaw(QString method, QVariant arguments);

private:
    void onReplied(quint64 id, const QByteArray &reply);
    void onReported(const QByteArray &event);

    ChannelThread &m_host;
    quint64 m_nextId = 0;
    QHash<quint64, QPointer<QObject>> m_pending;
    EventReceiver m_eventReceiver;
};
