#pragma once

#include "DevServer.h"

#include <QJsonObject>
#include <QString>
#include <httplib.h>
#include <memory>
#include <optional>

/// One answer as the client would see it: the HTTP status, the raw text (decrypted when it came
/// encrypted) and the envelope when that text is a JSON object.
struct WireAnswer {
    int status = 0; // 0: no answer (transport failure)
    QString text;
    std::optional<QJsonObject> envelope;

    int code() const { return envelope ? envelope->value(QStringLiteral("code")).toInt(-1) : -1; }
    QString message() const {
        return envelope ? envelope->value(QStringLiteral("message")).toString() : QString();
    }
    QJsonObject data() const {
        return envelope ? envelope->value(QStringLiteral("data")).toObject() : QJsonObject();
    }
    QJsonObject user() const { return data().value(QStringLiteral("user_data")).toObject(); }
};

/// A client of the reference service speaking either transport, like the app's request pipeline:
/// the header map, method, path and parameters sealed into one POST to "/e/<device id>", or a
/// plain GET with query parameters / POST with a form body.
class Wire {
public:
    Wire(httplib::Client &http, QString deviceId, bool encrypted);

    WireAnswer get(const QString &path, const QJsonObject &params = {});
    WireAnswer post(const QString &path, const QJsonObject &params = {});
    WireAnswer call(const QString &method, const QString &path, const std::optional<QJsonObject> &params);
    /// The headers of one plain request, as the app sends them (a fresh client token each time).
    httplib::Headers plainHeaders() const;
    /// The encrypted form ("a" and "p") of one call, as the app would send it. Each form is sealed at
    /// a later millisecond than the one before: the service refuses a changing call sealed twice.
    httplib::Params sealedForm(const QString &method, const QString &path,
                               const std::optional<QJsonObject> &params) const;
    /// Sends a hand-made encrypted form (for refusals); the answer is decrypted when possible.
    WireAnswer sealedRaw(const httplib::Params &form, const QString &deviceId);
    /// Calls "/user/app" and keeps the token it hands out, as the app does.
    WireAnswer refresh();

    QString deviceId;
    QString token;
    bool encrypted;

private:
    QJsonObject headerMap() const;

    httplib::Client &m_http;
};

/// A fresh client token, as the app sends one in X-Client-App-Token with every request; each one
/// is made at a later millisecond than the one before.
std::string freshClientToken();

/// Decodes a raw answer body (decrypting first when asked).
WireAnswer readAnswer(const httplib::Result &result, bool encrypted);

/// A running service with fast password hashing and a demo node at 127.0.0.1:8443.
DevServerOptions testOptions();

/// Starts a service with `options` and a client of it (30 s read time-out); false when it cannot listen.
bool startServed(std::unique_ptr<DevServer> &server, std::unique_ptr<httplib::Client> &http,
                 const DevServerOptions &options = testOptions());
