#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <QVariantMap>

class QNetworkAccessManager;

/// One file part of a multipart form body.
struct FormFile {
    QString field;
    QString fileName;
    QString contentType = QStringLiteral("application/octet-stream");
    QByteArray data;
};

/// The longest answer read by default. The largest global data a service sends (thousands of nodes)
/// is a few MiB sealed; anything longer is cut off before it fills the memory.
constexpr qint64 defaultMaxAnswerBytes = 8 * 1024 * 1024;

/// Everything one HTTP exchange needs, captured when the request is built: later changes of the
/// base address, token or user agent never reach a request already under way.
struct HttpRequestSpec {
    QString method = QStringLiteral("GET");
    QUrl url;
    QMap<QString, QString> headers;
    QByteArray body;              // form-encoded body (POST) when `files` is empty
    QList<FormFile> files;        // non-empty: multipart body with `formFields` as text parts
    QVariantMap formFields;       // text parts of a multipart body
    int connectTimeoutMs = 10000; // from send until the request is on the wire (incl. TLS)
    int receiveTimeoutMs = 20000; // longest silence while waiting for the answer
    int totalTimeoutMs = 60000;   // the whole exchange, however steadily the answer trickles in
    qint64 maxBodyBytes = defaultMaxAnswerBytes; // a longer answer is cut off unread
};

/// How an exchange ended. A status outside 2xx is `rejected` (the body is kept for the log);
/// `deadline` is the whole exchange running past its total time-out, `tooLarge` an answer longer than
/// the request allows (announced or received; no body is kept).
struct HttpResponse {
    enum class Outcome { ok, transportError, connectTimeout, receiveTimeout, deadline, tooLarge, rejected };
    Outcome outcome = Outcome::transportError;
    /// The whole request reached the network: whatever the outcome, the service may have acted on it.
    bool sent = false;
    int status = 0;
    QByteArray body;
    QString error; // for the log, never shown to users

    bool delivered() const { return outcome == Outcome::ok; }
};

/// Runs single HTTP(S) exchanges with separate connect and receive time-outs, a total deadline and
/// a cap on the answer's size. A GET goes through Qt's network stack (kept-alive connections);
/// every other method on a connection of its own, written exactly once (`OnceExchange`): Qt's
/// stack would send it again when a connection closes before the answer. TLS uses the
/// platform's certificate verification; SSL errors are never ignored. Tests may add extra trusted
/// CA certificates (a test CA); the shipped program never does.
class HttpTransport : public QObject {
    Q_OBJECT
public:
    explicit HttpTransport(QObject *parent = nullptr);
    ~HttpTransport() override;

    QCoro::Task<HttpResponse> send(HttpRequestSpec spec);

    /// Trusted in addition to the system's CA store, for every later request.
    void setExtraCaCertificates(const QList<QSslCertificate> &certificates);

private:
    QNetworkAccessManager *m_manager;
    QList<QSslCertificate> m_extraCa;
};
