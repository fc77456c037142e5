#pragma once

#include <QString>
#include <QStringList>
#include <memory>

/// How the reference service listens and what it publishes about the demo node and the endpoint list.
struct DevServerOptions {
    QString host = "127.0.0.1";
    int port = 0;            // 0: an ephemeral port, read back with DevServer::port()
    QString tlsCert, tlsKey; // both set: HTTPS
    QString seedFile;        // empty: the built-in fixture
    QString nodeHost = "127.0.0.1";
    int nodePort = 443;
    QString nodePassword;
    QString nodeSni;
    QString cloudUrl, apiUrl1, apiUrl2; // empty: this server's own addresses
    /// PBKDF2-HMAC-SHA256 rounds for stored passwords; tests may lower it to stay fast.
    int passwordHashIterations = 120000;
    /// Worker threads. Each open keep-alive connection holds one, so this bounds the clients served
    /// at once; the rest wait in the accept queue.
    int threads = 256;
    /// Device accounts one client address may create without a login, per minute (a burst of as
    /// many, then one every 60/N seconds). 0 turns the limit off (load benchmarks).
    int newDevicesPerMinute = 60;
    /// Write one line per request to standard error.
    bool logRequests = true;
    /// Where the country flags served under /static/flags/<code>.png come from (Debian's
    /// iso-flags-svg); empty or missing: those paths get the placeholder picture like the rest.
    QString flagsDir = "/usr/share/iso-flags-svg/country-4x3";
};

/// A fault injected on one path: answered late, with another status, or with a broken body.
struct DevFault {
    int delayMs = 0;
    int httpStatus = 0; // 0: the normal status
    enum class Body {
        normal,
        notJson,       // an HTML error page
        jsonNull,      // the JSON text null
        drop,          // headers, then the connection closes
        undecryptable, // text that no key decrypts
        nullData,      // {"code":0,"message":"","data":null}
        codeText,      // the endpoint's answer with its code as a text ("30012")
        wrongTypes,    // the endpoint's answer with data members of other JSON types
        oversize,      // `sizeBytes` of text that is not JSON
        oversizeJson,  // the endpoint's answer padded to `sizeBytes` of valid JSON
    } body = Body::normal;
    /// codeText: the text sent as the code; empty: the endpoint's own code, as a text.
    QString codeText;
    /// wrongTypes: dotted paths into data ("user_data.token", "node_group_list.0.node_list");
    /// empty: every member of data.
    QStringList fields;
    /// oversize, oversizeJson: the size of the (plain) answer in bytes.
    qint64 sizeBytes = 0;
    /// Sends the answer one byte at a time, this many milliseconds apart (0: at once).
    int dripMs = 0;
};

/// The reference service: a local stand-in for the backend that speaks its whole contract over
/// HTTP(S). It runs its own worker threads; every call below is safe from any thread.
class DevServer {
public:
    explicit DevServer(DevServerOptions options);
    ~DevServer();
    DevServer(const DevServer &) = delete;
    DevServer &operator=(const DevServer &) = delete;

    /// Binds and starts serving; returns once the socket listens (false when binding or TLS fails).
    bool start();
    void stop();
    int port() const;
    /// "http://host:port" or "https://host:port", without a trailing slash.
    QString baseUrl() const;

    // In-process admin, the same as the HTTP calls under "/__admin/".
    void setFault(const QString &path, DevFault fault);
    void clearFaults();
    /// The last verification code sent to an account (e-mail or mobile), empty when none.
    QString lastVerificationCode(const QString &account) const;
    /// The picture addresses the last accepted feedback sent, in order.
    QStringList lastFeedbackImages() const;
    /// Flags: "abnormal", "expired", "flow_exhausted", "checkin_lose". The target is a device id,
    /// an account identifier or a user id.
    void setAccountFlag(const QString &deviceIdOrAccount, const QString &flag, bool on);
    /// Forgets every account, order, code, upload and fault; the seed stays.
    void reset();

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
