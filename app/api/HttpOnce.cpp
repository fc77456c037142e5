/*
 * Carries out one HTTP/1.1 request over a socket of its own, with no proxy, plain or TLS; it
 * writes the request bytes itself and parses the answer itself. The constructor builds the wire
 * bytes and starts connecting. onConnected writes them, and onWritten marks the request sent and
 * turns the single-shot timer from a connect time-out into a receive time-out. onReadable and
 * onClosed feed parse until the answer is whole, while a second timer bounds the whole exchange.
 * Every end, success or failure, goes through finish, which settles the outcome, lets go of the
 * socket and queues done().
 */
#include "api/HttpOnce.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QSslConfiguration>

namespace {

// If more than this many bytes arrive without the blank line that ends the headers, the exchange
// ends as a transport error.
constexpr qsizetype kMostHeaderBytes = 64 * 1024;

/// A name placed inside a quoted header parameter: no quote, backslash or line break can end it early.
QByteArray quotedSafe(QString text) {
    text.remove(QLatin1Char('"')).remove(QLatin1Char('\\')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return text.toUtf8();
}

// Removes line breaks so that a header value or content type cannot start a new header line.
QByteArray lineSafe(QString text) {
    return text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).toUtf8();
}

// Form fields come first and files after, each in its own part. The closing boundary carries the
// trailing "--".
QByteArray multipartBody(const HttpRequestSpec &spec, const QByteArray &boundary) {
    QByteArray body;
    for (auto it = spec.formFields.cbegin(); it != spec.formFields.cend(); ++it)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + quotedSafe(it.key()) + "\"\r\n\r\n" +
                it.value().toString().toUtf8() + "\r\n";
    for (const FormFile &file : spec.files)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + quotedSafe(file.field) +
                "\"; filename=\"" + quotedSafe(file.fileName) + "\"\r\nContent-Type: " + lineSafe(file.contentType) +
                "\r\n\r\n" + file.data + "\r\n";
    return body + "--" + boundary + "--\r\n";
}

bool isDigits(const QByteArray &text) {
    // Empty text does not count as digits, so an empty status or Content-Length is refused.
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

QByteArray OnceExchange::wireRequest(const HttpRequestSpec &spec) {
    const QUrl &url = spec.url;
    // An empty path goes on the wire as "/", and the query keeps its encoded form.
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    // An IPv6 literal is bracketed in Host. The port is added only when it differs from the
    // scheme's default; for example, https on 8443 gives "host:8443".
    if (host.contains(':'))
        host = '[' + host + ']';
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    if (url.port(defaultPort) != defaultPort)
        host += ':' + QByteArray::number(url.port());

    QByteArray body = spec.body;
    QMap<QString, QString> headers = spec.headers;
    if (!spec.files.isEmpty()) {
        // Two random 64-bit hex numbers make it unlikely that the boundary text appears inside the
        // file bytes.
        const QByteArray boundary = "----pomarel" + QByteArray::number(QRandomGenerator::system()->generate64(), 16) +
                                    QByteArray::number(QRandomGenerator::system()->generate64(), 16);
        body = multipartBody(spec, boundary);
        // Any Content-Type from the caller, in any letter case, is removed, so that only the
        // multipart type with its boundary is sent.
        for (const QString &key : headers.keys())
            if (key.compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0)
                headers.remove(key);
        headers.insert(QStringLiteral("Content-Type"), QStringLiteral("multipart/form-data; boundary=") +
                                                           QString::fromLatin1(boundary));
    }

    QByteArray wire = spec.method.toUpper().toLatin1() + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    // The framing is ours alone: a header of the caller's cannot change where the request ends.
    static const QStringList framing = {QStringLiteral("host"), QStringLiteral("content-length"),
                                        QStringLiteral("connection"), QStringLiteral("transfer-encoding"),
                                        QStringLiteral("accept-encoding")};
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        // Quotes, backslashes, line breaks and colons are stripped from the name, so it cannot
        // split into another header. A name left empty is skipped.
        const QByteArray name = quotedSafe(it.key()).replace(':', "").trimmed();
        if (name.isEmpty() || framing.contains(QString::fromLatin1(name).toLower()))
            continue;
        wire += name + ": " + lineSafe(it.value()) + "\r\n";
    }
    // With identity encoding the answer arrives uncompressed, which is what parse expects.
    // Connection: close lets an answer without a length end when the service closes.
    wire += "Accept-Encoding: identity\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
            "\r\n\r\n";
    return wire + body;
}

OnceExchange::OnceExchange(const HttpRequestSpec &spec, const QList<QSslCertificate> &extraCa, QObject *owner)
    : m_wire(wireRequest(spec))
    , m_receiveMs(std::max(spec.receiveTimeoutMs, 1))
    , m_maxBody(std::max<qint64>(spec.maxBodyBytes, 0)) {
    m_timer.setSingleShot(true);
    m_deadline.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &OnceExchange::onTimeout);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        finish(HttpResponse::Outcome::deadline, QStringLiteral("deadline: the whole exchange took too long"));
    });
    // Time-outs below 1 ms are raised to 1 ms. The same timer later serves as the receive
    // time-out.
    m_timer.start(std::max(spec.connectTimeoutMs, 1));
    m_deadline.start(std::max(spec.totalTimeoutMs, 1));

    // The socket is parented to owner, not to this exchange, so destroying owner can take it away
    // mid-request; the destroyed signal reports that through onLost.
    auto *socket = new QSslSocket(owner);
    m_socket = socket;
    socket->setProxy(QNetworkProxy::NoProxy);
    connect(socket, &QObject::destroyed, this, &OnceExchange::onLost);
    connect(socket, &QAbstractSocket::bytesWritten, this, &OnceExchange::onWritten);
    connect(socket, &QIODevice::readyRead, this, &OnceExchange::onReadable);
    connect(socket, &QAbstractSocket::disconnected, this, &OnceExchange::onClosed);
    connect(socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A close by the peer is read to its end first: an answer without a length ends that way.
        if (error == QAbstractSocket::RemoteHostClosedError)
            onClosed();
        else
            finish(HttpResponse::Outcome::transportError, m_socket ? m_socket->errorString() : QString());
    });
    const QString host = spec.url.host();
    if (spec.url.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Extra CAs are added on top of the platform's defaults, not in place of them.
        if (!extraCa.isEmpty())
            tls.addCaCertificates(extraCa);
        socket->setSslConfiguration(tls);
        connect(socket, &QSslSocket::encrypted, this, &OnceExchange::onConnected);
        // Over HTTPS the request is written after the handshake (encrypted), not on the bare
        // connection.
        socket->connectToHostEncrypted(host, quint16(spec.url.port(443)));
    } else {
        connect(socket, &QAbstractSocket::connected, this, &OnceExchange::onConnected);
        socket->connectToHost(host, quint16(spec.url.port(80)));
    }
}

OnceExchange::~OnceExchange() {
    if (m_socket) {
        // Disconnecting first keeps the abort from calling back into an exchange that is being
        // destroyed.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
}

void OnceExchange::onConnected() {
    if (m_finished || !m_socket)
        return;
    // This is the only place the request bytes are written.
    m_socket->write(m_wire);
}

void OnceExchange::onWritten() {
    if (m_finished || !m_socket || response.sent)
        return;
    // Counted from what the socket still holds: written to the network means the service may act.
    if (m_socket->bytesToWrite() == 0) {
        response.sent = true;
        m_timer.start(m_receiveMs);
    }
}

void OnceExchange::onReadable() {
    if (m_finished || !m_socket)
        return;
    m_in += m_socket->readAll();
    // Until the whole request is written, bytes that arrive do not restart the connect timer.
    if (response.sent)
        m_timer.start(m_receiveMs);
    if (parse())
        finish(HttpResponse::Outcome::ok, {});
}

void OnceExchange::onClosed() {
    if (m_finished || !m_socket)
        return;
    // Buffered bytes are drained before judging, because the close can arrive with the tail of the
    // answer still unread.
    m_in += m_socket->readAll();
    if (parse()) {
        finish(HttpResponse::Outcome::ok, {});
        return;
    }
    // parse may already have ended the exchange with an error, and that outcome must stand.
    if (m_finished)
        return;
    // An answer without a length or chunks runs until the service closes.
    if (m_status && !m_length && !m_chunked) {
        response.body = m_in.mid(m_bodyStart);
        finish(HttpResponse::Outcome::ok, {});
        return;
    }
    finish(HttpResponse::Outcome::transportError, QStringLiteral("connection closed before the whole answer"));
}

void OnceExchange::onLost() {
    m_socket = nullptr; // already on its way out: nothing may be called on it
    if (m_finished)
        return;
    finish(HttpResponse::Outcome::transportError, QStringLiteral("request cancelled: the client went away"));
}

void OnceExchange::onTimeout() {
    if (response.sent)
        finish(HttpResponse::Outcome::receiveTimeout, QStringLiteral("receive time-out"));
    else
        finish(HttpResponse::Outcome::connectTimeout, QStringLiteral("connect time-out"));
}

bool OnceExchange::parse() {
    // Loops so that interim 1xx answers are dropped and the final answer's headers are read from
    // the same buffer.
    while (!m_status) {
        const qsizetype end = m_in.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_in.size() > kMostHeaderBytes)
                finish(HttpResponse::Outcome::transportError, QStringLiteral("answer headers too long"));
            return false;
        }
        const QList<QByteArray> lines = m_in.left(end).split('\n');
        const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
        // Example: "HTTP/1.1 200 OK" passes, while "HTTP/2 200" and status texts such as "20" or
        // "2000" are refused.
        if (statusLine.size() < 2 || !statusLine[0].startsWith("HTTP/1.") || !isDigits(statusLine[1]) ||
            statusLine[1].size() != 3) {
            finish(HttpResponse::Outcome::transportError, QStringLiteral("not an HTTP answer"));
            return false;
        }
        const int status = statusLine[1].toInt();
        if (status >= 100 && status < 200) { // an interim answer: the real one follows
            m_in.remove(0, end + 4);
            continue;
        }
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            if (name == "content-length") {
                // Repeated Content-Length headers must agree: 10 and 10 pass, but 10 and 12 fail.
                if (!isDigits(value) || (m_length && *m_length != value.toLongLong())) {
                    finish(HttpResponse::Outcome::transportError, QStringLiteral("bad Content-Length"));
                    return false;
                }
                m_length = value.toLongLong();
            } else if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
                m_chunked = true;
            }
        }
        m_status = status;
        response.status = status;
        m_bodyStart = end + 4;
        // 204 and 304 carry no body, and chunked framing overrides any Content-Length.
        if (status == 204 || status == 304)
            m_length = 0;
        if (m_chunked)
            m_length.reset();
        // A declared length over the cap is refused before any of the body is read.
        if (m_length && *m_length > m_maxBody) {
            finish(HttpResponse::Outcome::tooLarge, QStringLiteral("answer larger than %1 bytes").arg(m_maxBody));
            return false;
        }
    }
    if (m_chunked) {
        // Chunks are moved from the input to the body as they complete.
        for (;;) {
            // m_bodyStart marks the next chunk's size line; after each whole chunk the consumed
            // bytes are removed and it goes back to 0.
            const qsizetype lineEnd = m_in.indexOf("\r\n", m_bodyStart);
            if (lineEnd < 0)
                return false;
            bool ok = false;
            // The size is hexadecimal, with any ';' extension dropped, so "1a;x=y" is 26 bytes.
            const qint64 size = m_in.mid(m_bodyStart, lineEnd - m_bodyStart).split(';').first().trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) {
                finish(HttpResponse::Outcome::transportError, QStringLiteral("bad chunk"));
                return false;
            }
            if (size == 0)
                return true; // trailers, if any, are of no interest: the connection closes
            if (response.body.size() + size > m_maxBody) {
                finish(HttpResponse::Outcome::tooLarge, QStringLiteral("answer larger than %1 bytes").arg(m_maxBody));
                return false;
            }
            // Waits for the chunk's data and its closing CRLF; for example, size 5 with lineEnd 3
            // needs 3+2+5+2 = 12 bytes.
            if (m_in.size() < lineEnd + 2 + size + 2)
                return false;
            response.body += m_in.mid(lineEnd + 2, size);
            m_in.remove(0, lineEnd + 2 + size + 2);
            m_bodyStart = 0;
        }
    }
    // With a length, any bytes past it are ignored. Without one, the body runs until the close
    // that onClosed handles, and here only the cap is checked.
    const qint64 received = m_in.size() - m_bodyStart;
    if (m_length) {
        if (received < *m_length)
            return false;
        response.body = m_in.mid(m_bodyStart, *m_length);
        return true;
    }
    if (received > m_maxBody)
        finish(HttpResponse::Outcome::tooLarge, QStringLiteral("answer larger than %1 bytes").arg(m_maxBody));
    return false;
}

void OnceExchange::finish(HttpResponse::Outcome outcome, const QString &error) {
    // Only the first end counts; later time-outs, closes or parse errors are ignored, which keeps
    // done() to a single emission.
    if (m_finished)
        return;
    m_finished = true;
    m_timer.stop();
    m_deadline.stop();
    // A whole answer with a non-2xx status becomes rejected but keeps its body; every other
    // failure clears the body.
    if (outcome == HttpResponse::Outcome::ok && !(response.status >= 200 && response.status <= 299)) {
        outcome = HttpResponse::Outcome::rejected;
        response.error = QStringLiteral("status %1").arg(response.status);
    } else {
        response.error = error;
    }
    if (outcome != HttpResponse::Outcome::ok && outcome != HttpResponse::Outcome::rejected)
        response.body.clear();
    response.outcome = outcome;
    // The socket is let go here, so none of its later signals can reach this exchange.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    // Queued: the awaiting request never resumes inside a socket's signal or a destructor.
    QMetaObject::invokeMethod(this, &OnceExchange::done, Qt::QueuedConnection);
}
