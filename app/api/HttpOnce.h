#pragma once

#include "api/HttpTransport.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>
#include <optional>

/// One HTTP/1.1 exchange on a connection of its own, written once and never again. Qt's own HTTP
/// stack sends a request a second time when the connection closes before any answer (a keep-alive
/// connection a middlebox ended, a service that fails after reading), and a purchase or a
/// redemption must not reach the service twice: whatever happens once the request is on the
/// wire, the caller learns it (`HttpResponse::sent`) and decides. The same time-outs and size cap
/// as every other exchange; TLS verified as the platform does, plus the transport's extra CAs.
///
/// The socket belongs to `owner` (the transport) and dies with it, possibly mid-request: the
/// exchange then ends as a transport error on the next turn of the event loop. Emits done()
/// exactly once.
class OnceExchange : public QObject {
    Q_OBJECT
public:
    OnceExchange(const HttpRequestSpec &spec, const QList<QSslCertificate> &extraCa, QObject *owner);
    ~OnceExchange() override;

    HttpResponse response;

    /// The bytes of the request as they go on the wire (request line, headers, body).
    static QByteArray wireRequest(const HttpRequestSpec &spec);

signals:
    void done();

private:
    void onConnected();
    void onWritten();
    void onReadable();
    void onClosed();
    void onLost();
    void onTimeout();
    /// Reads what arrived so far; true once the answer is whole.
    bool parse();
    void finish(HttpResponse::Outcome outcome, const QString &error);

    QPointer<QSslSocket> m_socket;
    QByteArray m_wire;
    qint64 m_written = 0;
    QTimer m_timer;
    QTimer m_deadline;
    int m_receiveMs;
    qint64 m_maxBody;
    bool m_finished = false;
    QByteArray m_in;
    std::optional<int> m_status;
    qsizetype m_bodyStart = 0;
    std::optional<qint64> m_length;
    bool m_chunked = false;
};
