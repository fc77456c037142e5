#include "api/HttpTransport.h"

#include "api/HttpOnce.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>

namespace {

/// Watches one reply: the connect timer runs from send until the request is on the wire (a reused
/// keep-alive connection reports no connecting, so the timer starts at send), then an idle timer
/// restarted by every sign of life of the answer. A deadline over the whole exchange stops a service
/// that sends a byte now and then from holding the request for ever, and an answer that announces or
/// reaches more than the size cap is cut off before it fills the memory. Emits done() exactly once.
/// The reply belongs to the transport's manager and dies with it, possibly mid-request: the watcher
/// holds it weakly, and a reply that vanishes ends the exchange as a transport error. That end is
/// queued, so the awaiting request never resumes inside the destructor that took the reply away.
class Exchange : public QObject {
    Q_OBJECT
public:
    Exchange(QNetworkReply *reply, const HttpRequestSpec &spec)
        : m_reply(reply)
        , m_receiveMs(std::max(spec.receiveTimeoutMs, 1))
        , m_maxBody(std::max<qint64>(spec.maxBodyBytes, 0)) {
        m_timer.setSingleShot(true);
        m_deadline.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &Exchange::onTimeout);
        connect(&m_deadline, &QTimer::timeout, this, [this] {
            cut(HttpResponse::Outcome::deadline,
                QStringLiteral("deadline: the whole exchange took too long"));
        });
        connect(reply, &QNetworkReply::requestSent, this, &Exchange::onSent);
        connect(reply, &QNetworkReply::metaDataChanged, this, &Exchange::onMetaData);
        connect(reply, &QNetworkReply::downloadProgress, this, &Exchange::onProgress);
        connect(reply, &QNetworkReply::finished, this, &Exchange::onFinished);
        connect(reply, &QObject::destroyed, this, &Exchange::onLost);
        m_timer.start(std::max(spec.connectTimeoutMs, 1));
        m_deadline.start(std::max(spec.totalTimeoutMs, 1));
    }

    HttpResponse response;

signals:
    void done();

private:
    void onSent() {
        m_sent = true;
        response.sent = true;
        m_timer.start(m_receiveMs);
    }
    void onMetaData() {
        if (!m_reply)
            return;
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_maxBody) {
            cut(HttpResponse::Outcome::tooLarge, tooLargeText());
            return;
        }
        onLife();
    }
    void onProgress(qint64 received, qint64 total) {
        if (received > m_maxBody || total > m_maxBody) {
            cut(HttpResponse::Outcome::tooLarge, tooLargeText());
            return;
        }
        onLife();
    }
    void onLife() {
        if (!m_reply)
            return;
        if (m_sent || m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            m_sent = true;
            response.sent = true;
            m_timer.start(m_receiveMs);
        }
    }
    void onTimeout() {
        if (m_sent)
            cut(HttpResponse::Outcome::receiveTimeout, QStringLiteral("receive time-out"));
        else
            cut(HttpResponse::Outcome::connectTimeout, QStringLiteral("connect time-out"));
    }
    QString tooLargeText() const { return QStringLiteral("answer larger than %1 bytes").arg(m_maxBody); }
    /// Ends the exchange early with `outcome`: the reply is aborted and nothing of its body is kept.
    void cut(HttpResponse::Outcome outcome, const QString &why) {
        if (m_finished || !m_reply || m_cut)
            return;
        m_cut = std::make_pair(outcome, why);
        m_reply->abort(); // finished() follows
    }
    void onLost() {
        if (m_finished)
            return;
        m_finished = true;
        m_timer.stop();
        m_deadline.stop();
        response.outcome = HttpResponse::Outcome::transportError;
        response.error = QStringLiteral("request cancelled: the client went away");
        QMetaObject::invokeMethod(this, &Exchange::done, Qt::QueuedConnection);
    }
    void onFinished() {
        if (m_finished || !m_reply)
            return;
        m_finished = true;
        m_timer.stop();
        m_deadline.stop();
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        response.status = status.isValid() ? status.toInt() : 0;
        if (!m_cut && m_reply->isOpen()) {
            response.body = m_reply->readAll();
            if (response.body.size() > m_maxBody) {
                response.body.clear();
                m_cut = std::make_pair(HttpResponse::Outcome::tooLarge, tooLargeText());
            }
        }
        const bool success = response.status >= 200 && response.status <= 299;
        if (m_cut) {
            response.outcome = m_cut->first;
            response.error = m_cut->second;
        } else if (success && m_reply->error() == QNetworkReply::NoError) {
            response.outcome = HttpResponse::Outcome::ok;
        } else if (response.status != 0 && !success) {
            response.outcome = HttpResponse::Outcome::rejected;
            response.error = QStringLiteral("status %1").arg(response.status);
        } else {
            // No status, or a 2xx answer cut off half-way: the exchange failed on the wire.
            response.outcome = HttpResponse::Outcome::transportError;
            response.error = m_reply->errorString();
        }
        emit done();
    }

    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    QTimer m_deadline;
    int m_receiveMs;
    qint64 m_maxBody;
    bool m_sent = false;
    bool m_finished = false;
    std::optional<std::pair<HttpResponse::Outcome, QString>> m_cut;
};

/// A name placed inside a quoted header parameter: no quote, backslash or line break can end it early.
QString headerSafe(QString text) {
    text.remove(QLatin1Char('"')).remove(QLatin1Char('\\')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return text;
}

} // namespace

HttpTransport::HttpTransport(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this)) {
    // Backend requests go straight out: never through our own local proxy, which may be the very
    // thing being switched, nor through a proxy taken from the environment.
    m_manager->setProxy(QNetworkProxy::NoProxy);
}

HttpTransport::~HttpTransport() = default;

void HttpTransport::setExtraCaCertificates(const QList<QSslCertificate> &certificates) {
    m_extraCa = certificates;
}

QCoro::Task<HttpResponse> HttpTransport::send(HttpRequestSpec spec) {
    QNetworkRequest request(spec.url);
    for (auto it = spec.headers.cbegin(); it != spec.headers.cend(); ++it)
        request.setRawHeader(headerSafe(it.key()).toUtf8(), QString(it.value()).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).toUtf8());
    if (spec.url.scheme() == QLatin1String("https") && !m_extraCa.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_extraCa);
        request.setSslConfiguration(tls);
    }

    if (spec.method.toUpper() != QLatin1String("GET")) {
        // The exchange's socket belongs to this transport; the exchange itself lives in this frame.
        OnceExchange once(spec, m_extraCa, this);
        co_await qCoro(&once, &OnceExchange::done);
        co_return std::move(once.response);
    }
    QNetworkReply *reply = m_manager->get(request);
    QPointer<QNetworkReply> owned(reply);
    Exchange exchange(reply, spec);
    co_await qCoro(&exchange, &Exchange::done);
    HttpResponse response = std::move(exchange.response);
    if (owned)
        owned->deleteLater();
    co_return response;
}

#include "HttpTransport.moc"
