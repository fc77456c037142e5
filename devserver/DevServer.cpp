/*
 * Runs a local HTTP or HTTPS service that answers the client's backend calls: sealed requests
 * under /e/<device>, plain ones under /user/, an image upload, stored uploads, pay pages,
 * subscriptions, pictures and the loopback-only admin calls. start() loads ServiceState, builds
 * and binds the httplib server, widens its backlog and runs the accept loop on its own thread;
 * stop() marks Admin as stopping so that fault sleeps end, then stops the loop and joins it. Each
 * request resets a thread_local trace before routing; the handlers record the fault and answer
 * code in it, the post-routing handler turns a drip fault into a slow body, and the logger prints
 * it. Both transports check the client token and the replay guard for calls that change state,
 * then dispatch() applies any fault before ServiceState answers.
 */
#include "DevServer.h"

#include "Admin.h"
#include "Guards.h"
#include "ServiceState.h"
#include "common/Encrypt.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <httplib.h>
#include <mutex>
#include <sys/socket.h>
#include <thread>

namespace {

// Passed to set_payload_max_length; the library refuses a larger body with 413, and the error
// handler in routes() turns that into an envelope.
constexpr size_t kMaxBody = 8 * 1024 * 1024;    // the largest request: an uploaded screenshot
// Compared with the length in characters of the "p" parameter, after the token check and before
// any decryption is tried.
constexpr int kMaxEncryptedChars = 1024 * 1024; // an encrypted request is a few KiB in practice
// Limits an uploaded image, and how many bytes of a flag file are read.
constexpr int kMaxImageBytes = 4 * 1024 * 1024;
// One day in milliseconds (24 × 3600 × 1000 = 86,400,000): how far a token's issue time may differ
// from this clock in either direction, and how long past issue a replay entry is kept.
constexpr qint64 kTokenSkewMs = 24LL * 3600 * 1000;
// Capacity given to ReplayGuard; its verdict full is answered with code 10008.
constexpr int kReplayMemory = 100000; // sealed requests remembered at once (a few MiB)
// Splits a decrypted request into headers, method, path and parameters, and joins the same fields
// into the replay key of a plain request.
const QString kSeparator = QStringLiteral("~!_*_!~");

// What the request log line of the current worker thread reports.
struct RequestTrace {
    // Set before routing; log() reports the time elapsed since.
    std::chrono::steady_clock::time_point start;
    // The path inside a sealed request, shown after "->" in the log; empty for plain requests.
    QString inner;
    int code = 0;
    // Tells a code of 0 apart from a request that never wrote an envelope, such as a pay page or a
    // picture.
    bool hasCode = false;
    // Also read by answer(), which disfigures the envelope, and by the post-routing handler, which
    // drips the body.
    std::optional<DevFault> fault; // the fault this request is answered with, once looked up
};
// One per worker thread; the pre-routing handler resets it at the start of each request, so it
// describes the request that thread is serving.
thread_local RequestTrace t_trace;

// Uses the explicit size, so a NUL byte inside the string does not cut it short.
QString fromStd(const std::string &s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::string toStd(const QString &s) {
    return s.toStdString();
}

std::string jsonBytes(const QJsonObject &o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

bool isLoopback(const std::string &addr) {
    const QString a = fromStd(addr);
    return a.startsWith(QLatin1String("127.")) || a == QLatin1String("::1") ||
           a.startsWith(QLatin1String("::ffff:127."));
}

// The pictures of the seed's own addresses, drawn for this service (SVG, which the client's image
// loader reads whatever the name ends in). Only these fixed paths name a file.
QString ownPicture(const std::string &path) {
    // Built once on first use; the keys are whole request paths and the values are Qt resource
    // paths.
    static const QHash<QString, QString> pictures{
        {QStringLiteral("/static/icons/iplc.png"), QStringLiteral(":/devserver/pictures/iplc.svg")},
        {QStringLiteral("/static/icons/card.png"), QStringLiteral(":/devserver/pictures/card.svg")},
        {QStringLiteral("/pages/images/privilege-compare.png"),
         QStringLiteral(":/devserver/pictures/privilege-compare.svg")},
    };
    // Any other path gives an empty name, which the caller treats as no file.
    return pictures.value(fromStd(path));
}

// The picture of any other static path: one pixel, so each address answers.
void placeholderPicture(httplib::Response &res) {
    static const unsigned char png[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
        0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
        0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    // The size comes from sizeof on the fixed array, so the whole byte sequence is sent.
    res.set_content(reinterpret_cast<const char *>(png), sizeof png, "image/png");
}

// The flag files by country code ("sg" → ".../sg.svg"), from the folder's listing; only names of
// two lower-case letters count.
QHash<QString, QString> listFlagFiles(const QString &dir) {
    QHash<QString, QString> files;
    // With no folder the table stays empty, and every flag request falls back to the placeholder
    // picture.
    if (dir.isEmpty())
        return files;
    static const QRegularExpression code(QStringLiteral("^[a-z]{2}$"));
    const QDir folder(dir);
    // Only readable regular files ending in .svg are listed; "sg.svg" gives "sg", while "SG.svg",
    // "sgp.svg" and "a.b.svg" fail the pattern and are skipped.
    for (const QFileInfo &info :
         folder.entryInfoList({QStringLiteral("*.svg")}, QDir::Files | QDir::Readable))
        if (code.match(info.completeBaseName()).hasMatch())
            files.insert(info.completeBaseName(), info.absoluteFilePath());
    return files;
}

// Header names inside the sealed headers object are matched without regard to case, as HTTP does;
// the first matching key wins, and a value that is not a string counts as absent.
QString headerOf(const QJsonObject &headers, const QString &name) {
    for (auto it = headers.begin(); it != headers.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value().isString() ? it.value().toString() : QString();
    return {};
}

} // namespace

// Members are initialised in declaration order, so options must come before state, and state
// before admin, for the constructor's list to see built objects.
struct DevServer::Impl {
    explicit Impl(DevServerOptions o)
        : options(std::move(o))
        , state(options)
        , admin(state)
        , flagFiles(listFlagFiles(options.flagsDir)) {}

    DevServerOptions options;
    ServiceState state;
    Admin admin;
    ReplayGuard replays{kReplayMemory};
    const QHash<QString, QString> flagFiles; // read-only after construction: shared by the workers
    // Null while the service is not running; start() and stop() test it to tell the states apart.
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    // 0 whenever nothing is listening.
    int boundPort = 0;
    // The scheme, host and port built by start(); passed to the state and the handlers for the
    // links and URLs they hand out.
    QString base;

    void routes();
    std::optional<DevFault> faultOf(const QString &path, const QString &httpPath);
    bool applyFault(const DevFault &fault, httplib::Response &res, bool encrypted);
    void drip(httplib::Response &res, int intervalMs);
    void answer(httplib::Response &res, const QJsonObject &envelope, bool encrypted, int status = 200);
    void answerReply(httplib::Response &res, const Reply &reply, bool encrypted);
    std::optional<qint64> checkClientToken(const QString &token, httplib::Response &res, bool encrypted);
    bool admitChange(const QString &token, qint64 issued, const QString &request, httplib::Response &res,
                     bool encrypted);
    void handleEncrypted(const httplib::Request &req, httplib::Response &res);
    void handlePlain(const httplib::Request &req, httplib::Response &res);
    void handleUpload(const httplib::Request &req, httplib::Response &res);
    void handleAdmin(const httplib::Request &req, httplib::Response &res);
    void dispatch(Call call, httplib::Response &res, bool encrypted, const QString &httpPath);
    void log(const httplib::Request &req, const httplib::Response &res) const;
};

DevServer::DevServer(DevServerOptions options)
    : d(std::make_unique<Impl>(std::move(options))) {}

// Stopping here joins the accept thread before Impl goes away; destroying a joinable std::thread
// would terminate the program.
DevServer::~DevServer() {
    stop();
}

bool DevServer::start() {
    // A second start() while running does nothing and reports success.
    if (d->server)
        return true;
    QString error;
    // The state loads before any socket opens, so a bad seed leaves nothing bound.
    if (!d->state.load(&error)) {
        std::fprintf(stderr, "[devserver] %s\n", qPrintable(error));
        return false;
    }
    // TLS needs both the certificate and the key; with only one of them set, the service runs
    // plain HTTP.
    const bool tls = !d->options.tlsCert.isEmpty() && !d->options.tlsKey.isEmpty();
    if (tls)
        d->server = std::make_unique<httplib::SSLServer>(d->options.tlsCert.toLocal8Bit().constData(),
                                                         d->options.tlsKey.toLocal8Bit().constData());
    else
        d->server = std::make_unique<httplib::Server>();
    // The check fails when the SSL server could not load the certificate or key.
    if (!d->server->is_valid()) {
        std::fprintf(stderr, "[devserver] the TLS certificate or key cannot be used\n");
        d->server.reset();
        return false;
    }
    // At least two workers: a configured 0 or 1 becomes 2.
    const size_t threads = size_t(std::max(2, d->options.threads));
    d->server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    d->server->set_payload_max_length(kMaxBody);
    // The read and write timeouts are in seconds; idle keep-alive connections close after 2
    // seconds or 50 requests.
    d->server->set_read_timeout(10);
    d->server->set_write_timeout(10);
    d->server->set_tcp_nodelay(true);
    d->server->set_keep_alive_timeout(2);
    d->server->set_keep_alive_max_count(50);
    // Routes must be registered before the accept loop starts serving.
    d->routes();
    // The library listens with a backlog of 5, which turns a burst of connections into SYN
    // retries of a second or more; widen it on the listening socket once it is bound.
    auto listenFd = std::make_shared<std::atomic<int>>(-1);
    // The library's default options are kept; compare_exchange records only the first descriptor
    // handed to the callback, the one created while binding.
    d->server->set_socket_options([listenFd](socket_t sock) {
        httplib::default_socket_options(sock);
        int expected = -1;
        listenFd->compare_exchange_strong(expected, int(sock));
    });

    const std::string host = toStd(d->options.host);
    // Port 0 asks for any free port; bind_to_any_port reports failure with a negative value,
    // normalised here to 0.
    if (d->options.port == 0) {
        d->boundPort = d->server->bind_to_any_port(host);
        if (d->boundPort <= 0)
            d->boundPort = 0;
    } else if (d->server->bind_to_port(host, d->options.port)) {
        d->boundPort = d->options.port;
    }
    // A bound port of 0 means neither bind succeeded.
    if (d->boundPort == 0) {
        std::fprintf(stderr, "[devserver] cannot listen on %s:%d\n", host.c_str(), d->options.port);
        d->server.reset();
        return false;
    }
    // Calling listen() again on a socket that already listens only changes its backlog.
    if (listenFd->load() >= 0)
        ::listen(listenFd->load(), SOMAXCONN);
    QString shownHost = d->options.host;
    if (shownHost == QLatin1String("0.0.0.0") || shownHost.isEmpty())
        shownHost = QStringLiteral("127.0.0.1");
    else if (shownHost == QLatin1String("::"))
        shownHost = QStringLiteral("::1");
    if (shownHost.contains(QLatin1Char(':')))
        shownHost = QLatin1Char('[') + shownHost + QLatin1Char(']');
    d->base = QStringLiteral("%1://%2:%3")
                  .arg(tls ? QStringLiteral("https") : QStringLiteral("http"), shownHost)
                  .arg(d->boundPort);
    // Clears the flag a previous stop() set, so the fault sleeps of a restarted server wait again.
    d->admin.setStopping(false);
    httplib::Server *server = d->server.get();
    // Set when listen_after_bind returns, so the wait below also ends if the loop fails before it
    // ever runs.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    d->thread = std::thread([server, ended] {
        server->listen_after_bind();
        ended->store(true);
    });
    // The library's stop() does nothing until its accept loop has begun, and a stop that comes
    // before that would leave the loop (and our join) running for ever. Wait for the loop here, so
    // stop() ends it at any moment after start() returned.
    while (!server->is_running() && !ended->load())
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    // The loop ended without running: join the thread and leave the service stopped.
    if (!server->is_running()) {
        d->thread.join();
        d->server.reset();
        d->boundPort = 0;
        std::fprintf(stderr, "[devserver] the accept loop ended at once\n");
        return false;
    }
    return true;
}

void DevServer::stop() {
    if (!d->server)
        return;
    // Marking Admin as stopping first ends the fault delays and drips that workers are sleeping
    // in, so that they finish and the library's stop can wind down its pool.
    d->admin.setStopping(true);
    d->server->stop();
    if (d->thread.joinable())
        d->thread.join();
    d->server.reset();
    // port() reports 0 once stopped; baseUrl() keeps the last address.
    d->boundPort = 0;
}

int DevServer::port() const {
    return d->boundPort;
}

QString DevServer::baseUrl() const {
    return d->base;
}

// The test-facing calls below only forward to Admin or ServiceState.
void DevServer::setFault(const QString &path, DevFault fault) {
    d->admin.setFault(path, fault);
}

void DevServer::clearFaults() {
    d->admin.clearFaults();
}

QStringList DevServer::lastFeedbackImages() const {
    return d->state.inbox().lastFeedbackImages();
}

QString DevServer::lastVerificationCode(const QString &account) const {
    return d->state.lastVerificationCode(account);
}

void DevServer::setAccountFlag(const QString &deviceIdOrAccount, const QString &flag, bool on) {
    d->state.setAccountFlag(deviceIdOrAccount, flag, on);
}

void DevServer::reset() {
    d->admin.reset();
}

// ---- Routing -------------------------------------------------------------------------------

void DevServer::Impl::routes() {
    // Returning Unhandled lets routing continue; this hook only starts the trace and its clock.
    server->set_pre_routing_handler([](const httplib::Request &, httplib::Response &) {
        t_trace = RequestTrace{std::chrono::steady_clock::now(), {}, 0, false, std::nullopt};
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Runs after the route's handler has written its answer, so a drip fault can rewrite the
    // finished body.
    server->set_post_routing_handler([this](const httplib::Request &, httplib::Response &res) {
        if (t_trace.fault && t_trace.fault->dripMs > 0)
            drip(res, t_trace.fault->dripMs);
    });
    server->set_logger([this](const httplib::Request &req, const httplib::Response &res) { log(req, res); });
    // A handler that throws gets a plain 500 envelope, even on the sealed route; a fault recorded
    // before the throw still disfigures it in answer().
    server->set_exception_handler(
        [this](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
            answer(res, Reply::error(500, QStringLiteral("服务器内部错误")).envelope(), false, 500);
        });
    // Only error statuses with an empty body are filled, so an envelope that a handler wrote
    // itself stays; for example, an unmatched route's 404 gets "接口不存在" and an oversized body's 413
    // gets "请求内容过大".
    server->set_error_handler(
        httplib::Server::HandlerWithResponse([this](const httplib::Request &, httplib::Response &res) {
            if (!res.body.empty() || res.status < 400)
                return httplib::Server::HandlerResponse::Unhandled;
            const int status = res.status;
            const QString message = status == 404   ? QStringLiteral("接口不存在")
                                    : status == 413 ? QStringLiteral("请求内容过大")
                                                    : QStringLiteral("请求无效");
            answer(res, Reply::error(status, message).envelope(), false, status);
            return httplib::Server::HandlerResponse::Handled;
        }));

    // The captured segment is the device id that handleEncrypted() compares with the sealed
    // headers.
    server->Post(R"(/e/([^/]+))",
                 [this](const httplib::Request &req, httplib::Response &res) { handleEncrypted(req, res); });
    auto plain = [this](const httplib::Request &req, httplib::Response &res) { handlePlain(req, res); };
    server->Get(R"(/user/.*)", plain);
    server->Post(R"(/user/.*)", plain);
    // The endpoint list needs no token; only a fault set on its own path can change it.
    server->Get("/s3c/api-1011fsl.json", [this](const httplib::Request &req, httplib::Response &res) {
        if (const auto fault = faultOf(fromStd(req.path), {}); fault && !applyFault(*fault, res, false))
            return;
        answer(res, state.endpointList(base), false);
    });
    server->Post("/upload/image",
                 [this](const httplib::Request &req, httplib::Response &res) { handleUpload(req, res); });
    // The name must be 24 lower-case hex characters and .jpg or .png; anything else misses this
    // route and gets the error handler's 404.
    server->Get(
        R"(/uploads/([0-9a-f]{24}\.(jpg|png)))", [this](const httplib::Request &req, httplib::Response &res) {
            const auto image = state.image(fromStd(req.matches[1]));
            if (!image) {
                answer(res, Reply::error(404, QStringLiteral("图片不存在")).envelope(), false, 404);
                return;
            }
            res.set_content(image->bytes.constData(), size_t(image->bytes.size()), toStd(image->contentType));
        });
    server->Get(R"(/pay/([A-Za-z0-9]{1,40}))", [this](const httplib::Request &req, httplib::Response &res) {
        const QString page = state.payPage(fromStd(req.matches[1]), base);
        // An unknown order gets a 404 with a fixed HTML page instead of an envelope.
        res.status = page.isEmpty() ? 404 : 200;
        res.set_content(page.isEmpty() ? std::string("<!doctype html><meta charset=utf-8><h1>订单不存在</h1>")
                                       : toStd(page),
                        "text/html; charset=utf-8");
    });
    server->Post(R"(/pay/([A-Za-z0-9]{1,40})/confirm)", [this](const httplib::Request &req,
                                                               httplib::Response &res) {
        const QString page = state.confirmPayment(fromStd(req.matches[1]));
        res.status = page.isEmpty() ? 404 : 200;
        res.set_content(page.isEmpty() ? std::string("<!doctype html><meta charset=utf-8><h1>订单不存在</h1>")
                                       : toStd(page),
                        "text/html; charset=utf-8");
    });
    // Web pages and pictures the seed links to, so that every address it hands out answers locally.
    server->Get(R"(/(pages/[A-Za-z0-9/_\-]*|r))", [](const httplib::Request &req, httplib::Response &res) {
        // The matched path is HTML-escaped before it goes into the title and body.
        const QString title = fromStd(req.matches[1]).toHtmlEscaped();
        res.set_content(
            toStd(QStringLiteral("<!doctype html><html lang=zh-CN><head><meta charset=utf-8><title>%1</title>"
                                 "</head><body><h1>Pomarel</h1><p>本地参考服务页面: %1</p></body></html>")
                      .arg(title)),
            "text/html; charset=utf-8");
    });
    // A node's flag: the country's picture as SVG, which the client's image loader reads whatever
    // the name ends in. The file is chosen from the folder's own listing, never named by the request.
    server->Get(R"(/static/flags/([a-z]{2})\.png)",
                [this](const httplib::Request &req, httplib::Response &res) {
                    // An unknown code gives an empty name; QFile cannot open that, so the
                    // placeholder answers. At most kMaxImageBytes are read.
                    const QString file = flagFiles.value(fromStd(req.matches[1]));
                    QFile in(file);
                    if (!file.isEmpty() && in.open(QIODevice::ReadOnly)) {
                        const QByteArray svg = in.read(kMaxImageBytes);
                        res.set_content(svg.constData(), size_t(svg.size()), "image/svg+xml");
                        return;
                    }
                    placeholderPicture(res);
                });
    // httplib tries routes in the order they were registered, so "/static/flags/sg.png" reaches
    // the flag route above, while "/static/flags/usa.png" falls through to this one and gets the
    // placeholder.
    server->Get(R"(/(static|pages/images)/[A-Za-z0-9/_\-]+\.png)",
                [](const httplib::Request &req, httplib::Response &res) {
                    QFile in(ownPicture(req.path));
                    // An empty name means the path is not one of ownPicture()'s fixed ones.
                    if (in.fileName().isEmpty() || !in.open(QIODevice::ReadOnly)) {
                        placeholderPicture(res);
                        return;
                    }
                    const QByteArray svg = in.readAll();
                    res.set_content(svg.constData(), size_t(svg.size()), "image/svg+xml");
                });
    // The optional trailing segment is accepted and ignored; the answer is the Base64 of the UTF-8
    // links.
    server->Get(R"(/sub/([a-z0-9]{1,40})(/[a-z0-9]{1,8})?)",
                [this](const httplib::Request &req, httplib::Response &res) {
                    const QString links = state.subscription(fromStd(req.matches[1]));
                    if (links.isEmpty()) {
                        answer(res, Reply::error(404, QStringLiteral("订阅不存在")).envelope(), false, 404);
                        return;
                    }
                    res.set_content(links.toUtf8().toBase64().toStdString(), "text/plain; charset=utf-8");
                });
    // Admin calls are routed for both GET and POST; handleAdmin() checks the peer before anything
    // runs.
    auto admin = [this](const httplib::Request &req, httplib::Response &res) { handleAdmin(req, res); };
    server->Get(R"(/__admin/.*)", admin);
    server->Post(R"(/__admin/.*)", admin);
}

void DevServer::Impl::log(const httplib::Request &req, const httplib::Response &res) const {
    if (!options.logRequests)
        return;
    // Measured from the start that the pre-routing handler stored for this thread.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                          t_trace.start)
                        .count();
    // Only the path: query strings and bodies may carry secrets.
    QString line = QStringLiteral("[devserver] %1 %2").arg(fromStd(req.method), fromStd(req.path));
    // A line reads, for example, "[devserver] POST /e/dev1 -> /user/login 200 code=0 12ms".
    if (!t_trace.inner.isEmpty())
        line += QStringLiteral(" -> ") + t_trace.inner;
    line += QStringLiteral(" %1").arg(res.status);
    if (t_trace.hasCode)
        line += QStringLiteral(" code=%1").arg(t_trace.code);
    line += QStringLiteral(" %1ms\n").arg(ms);
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

// ---- Faults --------------------------------------------------------------------------------

std::optional<DevFault> DevServer::Impl::faultOf(const QString &path, const QString &httpPath) {
    // Stored in the trace so that answer() and the post-routing drip see the same fault; Admin
    // looks it up by endpoint path, then HTTP path, then "*".
    t_trace.fault = admin.faultFor(path, httpPath);
    return t_trace.fault;
}

// Waits out the fault's delay and writes its answer; true when the endpoint answers (perhaps to
// have its answer changed by the fault on the way out, see answer()).
bool DevServer::Impl::applyFault(const DevFault &fault, httplib::Response &res, bool encrypted) {
    // The delay comes first; a stop during it ends the request with 503 and nothing else.
    if (!admin.sleep(fault.delayMs)) {
        res.status = 503;
        return false;
    }
    switch (fault.body) {
    case DevFault::Body::normal:
        // A normal body with no status is a delay alone, and the endpoint then runs.
        if (fault.httpStatus == 0)
            return true;
        answer(res, Reply::error(fault.httpStatus, QStringLiteral("服务暂不可用")).envelope(), encrypted,
               fault.httpStatus);
        return false;
    case DevFault::Body::drop:
        // Headers promise a body that never comes: the client sees the connection close mid-answer.
        // The answer's start goes out first, and the close a moment later: a client that saw the
        // close before any answer would take the request as never read and could send it again.
        res.set_content_provider(64, "application/json", [this](size_t, size_t, httplib::DataSink &sink) {
            // Seven bytes of the 64 announced go out, then returning false after the pause breaks
            // the connection.
            sink.write("{\"code\"", 7);
            admin.sleep(200);
            return false;
        });
        return false;
    case DevFault::Body::notJson: {
        const QString text = QStringLiteral("<html><body><h1>502 Bad Gateway</h1></body></html>");
        // A sealed request gets the HTML encrypted, so the client decrypts successfully and then
        // meets text that is not JSON.
        res.set_content(toStd(encrypted ? Encrypt::aesEncrypt(text) : text), "text/html; charset=utf-8");
        break;
    }
    case DevFault::Body::jsonNull:
        // A sealed request gets the encrypted text "null", so decryption works and the JSON is
        // null.
        res.set_content(
            toStd(encrypted ? Encrypt::aesEncrypt(QStringLiteral("null")) : QStringLiteral("null")),
            encrypted ? "text/plain; charset=utf-8" : "application/json");
        break;
    case DevFault::Body::undecryptable:
        // A fixed text that is not an encrypted answer, sent unchanged on both transports.
        res.set_content("0123456789abcdef!!! this is not an encrypted answer !!!",
                        "text/plain; charset=utf-8");
        break;
    case DevFault::Body::nullData:
        // A success code with null data; the status is the fault's own, or 200 when it has none.
        answer(res,
               QJsonObject{{QStringLiteral("code"), 0},
                           {QStringLiteral("message"), QString()},
                           {QStringLiteral("data"), QJsonValue::Null}},
               encrypted, fault.httpStatus ? fault.httpStatus : 200);
        return false;
    case DevFault::Body::oversize:
        // Written as it goes, so a large size costs the service no memory.
        res.set_content_provider(size_t(fault.sizeBytes), "text/plain; charset=utf-8",
                                 [](size_t offset, size_t length, httplib::DataSink &sink) {
                                     static const std::string chunk(64 * 1024, 'x');
                                     Q_UNUSED(offset);
                                     return sink.write(chunk.data(), std::min(length, chunk.size()));
                                 });
        break;
    case DevFault::Body::codeText:
    case DevFault::Body::wrongTypes:
    case DevFault::Body::oversizeJson:
        // Without a status, these three let the endpoint run and change its envelope in answer().
        if (fault.httpStatus == 0)
            return true;
        // With a status as well: the disfigured answer of no endpoint, an empty success.
        answer(res, Reply().envelope(), encrypted, fault.httpStatus);
        return false;
    }
    // The bodies that break out of the switch get the fault's status here, or 200 when it has
    // none.
    res.status = fault.httpStatus ? fault.httpStatus : 200;
    return false;
}

// ---- Answers -------------------------------------------------------------------------------

void DevServer::Impl::answer(httplib::Response &res, const QJsonObject &envelope, bool encrypted,
                             int status) {
    // The code is read before disfigure(), so the log shows the code the endpoint really gave.
    t_trace.code = envelope.value(QStringLiteral("code")).toInt();
    t_trace.hasCode = true;
    res.status = status;
    // A fault is known only once faultOf() has run, so the token and replay refusals made before
    // dispatch() are never disfigured, while everything answered after the lookup is.
    const QJsonObject shown = t_trace.fault ? Admin::disfigure(*t_trace.fault, envelope) : envelope;
    if (encrypted) {
        // A sealed answer is the compact JSON, AES-encrypted and sent as plain text.
        const QString text = QString::fromUtf8(QJsonDocument(shown).toJson(QJsonDocument::Compact));
        res.set_content(toStd(Encrypt::aesEncrypt(text)), "text/plain; charset=utf-8");
    } else {
        res.set_content(jsonBytes(shown), "application/json; charset=utf-8");
    }
}

// Sends the body already written one byte per interval; a stopping server ends it at once.
void DevServer::Impl::drip(httplib::Response &res, int intervalMs) {
    // Empty bodies and streamed ones (drop, oversize) are left as they are.
    if (res.body.empty() || res.content_provider_)
        return;
    // The body moves into shared ownership so that the provider, which httplib keeps and copies,
    // can still reach it after this function returns.
    auto body = std::make_shared<const std::string>(std::move(res.body));
    res.body.clear();
    // The type is taken off and handed back to set_content_provider, which sets the header again;
    // keeping it would send Content-Type twice.
    std::string type = res.get_header_value("Content-Type");
    res.headers.erase("Content-Type");
    res.set_content_provider(body->size(), type,
                             [this, body, intervalMs](size_t offset, size_t, httplib::DataSink &sink) {
                                 // Each call sends the byte at offset, so with a 300-byte body and
                                 // 50 ms between bytes the answer takes about 15 seconds; a false
                                 // return ends the body.
                                 return admin.sleep(intervalMs) && sink.write(body->data() + offset, 1);
                             });
}

void DevServer::Impl::answerReply(httplib::Response &res, const Reply &reply, bool encrypted) {
    answer(res, reply.envelope(), encrypted);
}

void DevServer::Impl::dispatch(Call call, httplib::Response &res, bool encrypted, const QString &httpPath) {
    // Only sealed calls have an inner path worth logging; for plain ones it would repeat the HTTP
    // path.
    t_trace.inner = encrypted ? call.path : QString();
    call.baseUrl = base;
    // The fault is looked up by the endpoint path first and the HTTP path second, so a fault set
    // on "/e/<device>" also catches every sealed call from that device.
    if (const auto fault = faultOf(call.path, httpPath); fault && !applyFault(*fault, res, encrypted))
        return;
    // The endpoint list is answered here, sealed when it was asked for inside a sealed request,
    // instead of going through state.handle().
    if (call.path == QLatin1String("/s3c/api-1011fsl.json")) {
        answer(res, state.endpointList(base), encrypted);
        return;
    }
    answerReply(res, state.handle(call), encrypted);
}

// The client token (header X-Client-App-Token, or the sealed form's "a"): made with the app's key
// and no more than a day off this clock. Answers the refusal itself.
std::optional<qint64> DevServer::Impl::checkClientToken(const QString &token, httplib::Response &res,
                                                        bool encrypted) {
    // Gives the issue time in milliseconds, or nothing when the token was not made with the app's
    // key.
    const std::optional<qint64> issued = Encrypt::checkAppToken(token);
    if (!issued) {
        answer(res, Reply::error(10001, QStringLiteral("客户端校验失败")).envelope(), encrypted);
        return std::nullopt;
    }
    // The skew counts in both directions: a token issued 25 hours ago or 25 hours ahead gets
    // 10002.
    if (std::llabs(*issued - QDateTime::currentMSecsSinceEpoch()) > kTokenSkewMs) {
        answer(res, Reply::error(10002, QStringLiteral("客户端时间异常，请校准系统时间")).envelope(), encrypted);
        return std::nullopt;
    }
    return issued;
}

// A request that changes something is served once, whichever transport carried it: the same
// client token and request again is a replay (a captured purchase sent twice), refused until the
// token expires anyway. Reads may repeat: the client seals with an IV taken from the millisecond
// clock, so two identical reads within one millisecond are the same text. Answers the refusal itself.
bool DevServer::Impl::admitChange(const QString &token, qint64 issued, const QString &request,
                                  httplib::Response &res, bool encrypted) {
    // An entry is remembered until issued + one day, the last moment the token would still pass
    // checkClientToken(); a token issued at T is kept until T + 86,400,000 ms.
    switch (replays.admit(token, request, issued + kTokenSkewMs, QDateTime::currentMSecsSinceEpoch())) {
    case ReplayGuard::Verdict::fresh:
        return true;
    case ReplayGuard::Verdict::replay:
        answer(res, Reply::error(10007, QStringLiteral("请求已处理，请勿重复提交")).envelope(), encrypted);
        return false;
    case ReplayGuard::Verdict::full:
        answer(res, Reply::error(10008, QStringLiteral("服务繁忙，请稍后重试")).envelope(), encrypted);
        return false;
    }
    // Any verdict not listed above is refused without an answer written.
    return false;
}

void DevServer::Impl::handleEncrypted(const httplib::Request &req, httplib::Response &res) {
    // The device id from the URL is the one the call runs as; the sealed header may only confirm
    // it.
    const QString pathDevice = fromStd(req.matches[1]);
    // Base64 never holds a space; a '+' that a form encoder left raw arrives as one.
    const QString token = fromStd(req.get_param_value("a")).replace(QLatin1Char(' '), QLatin1Char('+'));
    QString sealed = fromStd(req.get_param_value("p")).replace(QLatin1Char(' '), QLatin1Char('+'));
    // Both parameters must be present before the token is looked at.
    if (token.isEmpty() || sealed.isEmpty()) {
        answer(res, Reply::error(10000, QStringLiteral("缺少请求参数")).envelope(), true);
        return;
    }
    const std::optional<qint64> issued = checkClientToken(token, res, true);
    if (!issued)
        return;
    // The size is checked only after the token has passed, and before decryption.
    if (sealed.size() > kMaxEncryptedChars) {
        answer(res, Reply::error(10003, QStringLiteral("请求内容过大")).envelope(), true);
        return;
    }
    // Undecryptable and malformed texts get one and the same answer: telling bad padding apart
    // from a bad format would hand out a padding oracle on the unauthenticated CBC text.
    auto refuse = [&] { answer(res, Reply::error(10004, QStringLiteral("请求无法解析")).envelope(), true); };
    const std::optional<QString> plain = Encrypt::aesDecrypt(sealed);
    if (!plain)
        return refuse();
    // headers ~ method ~ path ~ params; the parameters come last and may contain anything.
    QStringList parts;
    qsizetype from = 0;
    // Only the first three separators split; e.g. "H~!_*_!~POST~!_*_!~/user/x~!_*_!~{…}" gives
    // four parts even if the parameters contain the separator. With fewer than three separators
    // the text is refused.
    for (int i = 0; i < 3; ++i) {
        const qsizetype at = plain->indexOf(kSeparator, from);
        if (at < 0)
            break;
        parts << plain->mid(from, at - from);
        from = at + kSeparator.size();
    }
    if (parts.size() != 3)
        return refuse();
    parts << plain->mid(from);
    const QJsonDocument headers = QJsonDocument::fromJson(parts[0].toUtf8());
    if (!headers.isObject())
        return refuse();
    Call call;
    call.method = parts[1];
    call.path = parts[2];
    if (call.method != QLatin1String("GET") && call.method != QLatin1String("POST"))
        return refuse();
    if (!call.path.startsWith(QLatin1Char('/')))
        return refuse();
    // The literal "null" means no parameters; any other text must parse as a JSON object.
    if (parts[3] != QLatin1String("null")) {
        const QJsonDocument params = QJsonDocument::fromJson(parts[3].toUtf8());
        if (!params.isObject())
            return refuse();
        call.params = params.object();
    }
    const QJsonObject h = headers.object();
    const QString headerDevice = headerOf(h, QStringLiteral("X-Client-Device-Id"));
    // The header may be left out; when present it must equal the device in the path, or the call
    // gets 10006.
    if (!headerDevice.isEmpty() && headerDevice != pathDevice) {
        answer(res, Reply::error(10006, QStringLiteral("设备标识不一致")).envelope(), true);
        return;
    }
    call.deviceId = pathDevice;
    call.token = headerOf(h, QStringLiteral("X-Client-Token"));
    call.userAgent = headerOf(h, QStringLiteral("User-Agent"));
    call.clientAddress = fromStd(req.remote_addr);
    // The replay key is the token with the sealed text itself, so an identical ciphertext sent
    // again is refused.
    if (state.changesState(call.path) && !admitChange(token, *issued, sealed, res, true))
        return;
    // The HTTP path is "/e/<device>", used as the second place faults are looked up.
    dispatch(call, res, true, fromStd(req.path));
}

void DevServer::Impl::handlePlain(const httplib::Request &req, httplib::Response &res) {
    Call call;
    call.method = fromStd(req.method);
    call.path = fromStd(req.path);
    // Query and form parameters go in first; a JSON body below overwrites any key of the same
    // name.
    for (const auto &[key, value] : req.params)
        call.params.insert(fromStd(key), fromStd(value));
    // rfind at position 0 is a prefix test, so "application/json; charset=utf-8" counts too; an
    // empty body is skipped.
    if (req.get_header_value("Content-Type").rfind("application/json", 0) == 0 && !req.body.empty()) {
        const QJsonDocument body = QJsonDocument::fromJson(QByteArray::fromStdString(req.body));
        if (!body.isObject()) {
            answer(res, Reply::error(10005, QStringLiteral("请求格式错误: 参数不是对象")).envelope(), false);
            return;
        }
        const QJsonObject o = body.object();
        for (auto it = o.begin(); it != o.end(); ++it)
            call.params.insert(it.key(), it.value());
    }
    call.deviceId = fromStd(req.get_header_value("X-Client-Device-Id"));
    call.token = fromStd(req.get_header_value("X-Client-Token"));
    call.userAgent = fromStd(req.get_header_value("User-Agent"));
    call.clientAddress = fromStd(req.remote_addr);
    // An unknown endpoint gets 404 before any token check.
    if (!state.hasEndpoint(call.path)) {
        answer(res, Reply::error(404, QStringLiteral("接口不存在")).envelope(), false, 404);
        return;
    }
    // A plain request that changes something carries its client token like a sealed one, and is
    // guarded against replays the same way: the request is its method, path and parameters.
    if (state.changesState(call.path)) {
        const QString token = fromStd(req.get_header_value("X-Client-App-Token"));
        if (token.isEmpty()) {
            answer(res, Reply::error(10000, QStringLiteral("缺少请求参数")).envelope(), false);
            return;
        }
        const std::optional<qint64> issued = checkClientToken(token, res, false);
        if (!issued)
            return;
        // The key is, e.g., POST~!_*_!~/user/buy~!_*_!~{"id":1}; QJsonObject keeps its keys
        // sorted, so the same parameters give the same key whatever order they arrived in.
        const QString request = call.method + kSeparator + call.path + kSeparator +
                                QString::fromUtf8(QJsonDocument(call.params).toJson(QJsonDocument::Compact));
        if (!admitChange(token, *issued, request, res, false))
            return;
    }
    // The HTTP path is also the endpoint path here, so the fault lookup tries the same path twice.
    dispatch(call, res, false, call.path);
}

void DevServer::Impl::handleUpload(const httplib::Request &req, httplib::Response &res) {
    // A fault on the upload path applies before the form is checked at all.
    if (const auto fault = faultOf(fromStd(req.path), {}); fault && !applyFault(*fault, res, false))
        return;
    if (!req.is_multipart_form_data() || !req.has_file("image_file")) {
        answer(res, Reply::error(10010, QStringLiteral("缺少图片文件 image_file")).envelope(), false);
        return;
    }
    const httplib::MultipartFormData file = req.get_file_value("image_file");
    // An empty file, or one of 4 MiB plus one byte, gets 10011.
    if (file.content.empty() || file.content.size() > size_t(kMaxImageBytes)) {
        answer(res, Reply::error(10011, QStringLiteral("图片为空或超过4MB")).envelope(), false);
        return;
    }
    // An empty id means the bytes are neither JPEG nor PNG.
    const QString id = state.storeImage(QByteArray::fromStdString(file.content));
    if (id.isEmpty()) {
        answer(res, Reply::error(10012, QStringLiteral("仅支持JPEG或PNG图片")).envelope(), false);
        return;
    }
    // complete_url may be a multipart field or a query parameter; "1" makes the origin absolute
    // (base plus path), anything else keeps it relative.
    const bool complete = req.has_file("complete_url") ? req.get_file_value("complete_url").content == "1"
                                                       : req.get_param_value("complete_url") == "1";
    const QString path = QStringLiteral("/uploads/") + id;
    Reply reply;
    reply.message = QStringLiteral("上传成功");
    reply.data = QJsonObject{{QStringLiteral("origin"), complete ? base + path : path}};
    answerReply(res, reply, false);
}

void DevServer::Impl::handleAdmin(const httplib::Request &req, httplib::Response &res) {
    // Only the peer address decides; headers play no part.
    if (!isLoopback(req.remote_addr)) {
        answer(res, Reply::error(403, QStringLiteral("仅限本机访问")).envelope(), false, 403);
        return;
    }
    QHash<QString, QString> params;
    for (const auto &[key, value] : req.params)
        params.insert(fromStd(key), fromStd(value));
    const Admin::Answer a =
        admin.handle(fromStd(req.method), fromStd(req.path).mid(int(strlen("/__admin/"))), params);
    answer(res, a.reply.envelope(), false, a.status);
}
