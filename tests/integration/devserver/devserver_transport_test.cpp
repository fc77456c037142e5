// The transport around the endpoints: refusals of bad input, faults, admin calls, uploads,
// HTTPS with a test CA, and the program itself.

#include "DevServerWire.h"
#include "common/Encrypt.h"

#include <QFile>
#include <QImage>
#include <QSet>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Exercises the DevServer's transport layer around its endpoints: refusals of malformed plain and
// encrypted requests, the fault switch, the admin calls, uploads and static pictures, stopping and
// restarting, TLS, and the stand-alone program. The fixture starts a fresh in-process server with
// testOptions for each test and points an HTTP client with a 30 s read timeout at it. An encrypted
// request is a form in which field a carries an app token and field p carries, encrypted by
// `sealedText`, four parts joined by the separator: a headers JSON object, the method, the path
// and a params JSON text. Most tests go through Wire, but some build forms or raw requests by hand
// to reach cases Wire would never send.
class Transport : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<DevServer>(testOptions());
        ASSERT_TRUE(server->start());
        http = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        http->set_read_timeout(30);
    }

    // Encrypts a plain text for the p field of a hand-built encrypted form.
    std::string sealedText(const QString &plain) { return Encrypt::aesEncrypt(plain).toStdString(); }

    std::unique_ptr<DevServer> server;
    std::unique_ptr<httplib::Client> http;
};

TEST_F(Transport, EncryptedRefusalsAreEnvelopesWithNonZeroCodes) {
    // An encrypted Wire for dev-bad, used here to send hand-made forms through sealedRaw and for
    // one final refresh.
    Wire w(*http, QStringLiteral("dev-bad"), true);
    const std::string token = Encrypt::generateAppToken().toStdString();
    // Separates the four parts of the sealed text: headers, method, path and params.
    const QString sep = QStringLiteral("~!_*_!~");
    const QString headers = QStringLiteral(R"({"X-Client-Device-Id":"dev-bad"})");
    // A cipher text whose last block no longer ends in valid padding.
    QString badPadding = Encrypt::aesEncryptAt(QStringLiteral("0123456789abcdef0123456789"), 1700000000000);
    // The first 16 characters are kept as they are, and the rest is decoded from base64. Flipping
    // bits of the last byte breaks the padding, then the text is encoded again.
    QByteArray cipher = QByteArray::fromBase64(badPadding.mid(16).toLatin1());
    cipher[cipher.size() - 1] = char(cipher[cipher.size() - 1] ^ 0x5A);
    badPadding = badPadding.left(16) + QString::fromLatin1(cipher.toBase64());
    ASSERT_FALSE(Encrypt::aesDecrypt(badPadding)) << "the case must really be undecryptable";
    // Base64 of a text made up by hand rather than produced by generateAppToken.
    const QString forged =
        QString::fromLatin1(QByteArray("deadbeef1700000000000" + Encrypt::_getAppId().toUtf8()).toBase64());
    // A token made three days in the past: 3 * 86400 * 1000 = 259200000 ms before now.
    const QString stale =
        Encrypt::generateAppTokenAt(QDateTime::currentMSecsSinceEpoch() - 3LL * 86400 * 1000);

    // `device` is the id used in the request URL, and it defaults to the one in the sealed
    // headers.
    struct Case {
        const char *name;
        httplib::Params form;
        const char *device = "dev-bad";
    };
    // Covers missing fields, bad tokens, malformed cipher texts, a wrong number of parts or wrong
    // part types, a bad method or path, a URL device that differs from the header, and a device id
    // with a space in it.
    const QList<Case> cases{
        {"no fields", {}},
        {"no token", {{"p", sealedText(headers + sep + "GET" + sep + "/user/app" + sep + "null")}}},
        {"garbage token",
         {{"a", "!!!"}, {"p", sealedText(headers + sep + "GET" + sep + "/user/app" + sep + "null")}}},
        {"forged token",
         {{"a", forged.toStdString()},
          {"p", sealedText(headers + sep + "GET" + sep + "/user/app" + sep + "null")}}},
        {"stale token",
         {{"a", stale.toStdString()},
          {"p", sealedText(headers + sep + "GET" + sep + "/user/app" + sep + "null")}}},
        {"short text", {{"a", token}, {"p", "0123"}}},
        {"bad base64", {{"a", token}, {"p", "0123456789abcdef***not-base64***"}}},
        {"wrong padding", {{"a", token}, {"p", badPadding.toStdString()}}},
        {"three parts", {{"a", token}, {"p", sealedText(headers + sep + "GET" + sep + "/user/app")}}},
        {"headers not an object",
         {{"a", token}, {"p", sealedText("[1]" + sep + "GET" + sep + "/user/app" + sep + "null")}}},
        {"params not an object",
         {{"a", token}, {"p", sealedText(headers + sep + "GET" + sep + "/user/app" + sep + "[1,2]")}}},
        {"params not JSON",
         {{"a", token}, {"p", sealedText(headers + sep + "GET" + sep + "/user/app" + sep + "{oops")}}},
        {"bad method",
         {{"a", token}, {"p", sealedText(headers + sep + "DELETE" + sep + "/user/app" + sep + "null")}}},
        {"unknown path",
         {{"a", token}, {"p", sealedText(headers + sep + "GET" + sep + "/user/nothing" + sep + "null")}}},
        {"wrong method",
         {{"a", token}, {"p", sealedText(headers + sep + "POST" + sep + "/user/app" + sep + "null")}}},
        {"device mismatch",
         {{"a", token}, {"p", sealedText(headers + sep + "GET" + sep + "/user/app" + sep + "null")}},
         "dev-other"},
        {"bad device id",
         {{"a", token},
          {"p",
           sealedText(R"({"X-Client-Device-Id":"a b"})" + sep + "GET" + sep + "/user/app" + sep + "null")}},
         "a b"},
    };
    QSet<QString> unreadable; // code and message of texts that are undecryptable or malformed
    // Every refusal must still be an envelope with a non-zero code and a message, never a bare
    // error.
    for (const Case &c : cases) {
        const WireAnswer a = w.sealedRaw(c.form, QString::fromLatin1(c.device));
        ASSERT_TRUE(a.envelope) << c.name << ": " << a.text.toStdString();
        EXPECT_NE(a.code(), 0) << c.name;
        EXPECT_FALSE(a.message().isEmpty()) << c.name;
        const QString name = QString::fromLatin1(c.name);
        // These four cases cover a failed decryption or an unparsable plain text, and each adds
        // its code and message to the set.
        if (name == "wrong padding" || name == "bad base64" || name == "three parts" ||
            name == "params not JSON")
            unreadable.insert(QString::number(a.code()) + a.message());
    }
    // Bad padding must not be told apart from a bad format (no padding oracle).
    EXPECT_EQ(unreadable.size(), 1);
    // A parameter text may hold the separator itself: only the first three split.
    const WireAnswer ok = w.sealedRaw({{"a", token},
                                       {"p", sealedText(headers + sep + "POST" + sep + "/user/redeem/use" +
                                                        sep + R"({"redeem_code":"x~!_*_!~y"})")}},
                                      QStringLiteral("dev-bad"));
    // The redeem endpoint's own answer is expected here, showing that the params part reached it
    // whole with the separator inside it.
    EXPECT_EQ(ok.code(), 40040) << ok.text.toStdString();
    // Still serving after all that.
    EXPECT_EQ(w.refresh().code(), 0);
}

// Sends each request at once and checks the results afterwards. Unknown paths answer 404, the 9
// MiB body answers 413, and every other refusal is HTTP 200 carrying a non-zero code.
TEST_F(Transport, PlainRefusals) {
    httplib::Headers device{{"X-Client-Device-Id", "dev-plain"}};
    struct Case {
        const char *name;
        httplib::Result result;
        int status;
    };
    std::vector<Case> cases;
    cases.push_back({"unknown path", http->Get("/user/nothing", device), 404});
    cases.push_back({"unknown root", http->Get("/nothing/at/all", device), 404});
    cases.push_back({"wrong method", http->Post("/user/app", device, httplib::Params{}), 200});
    cases.push_back({"no device", http->Get("/user/app"), 200});
    cases.push_back(
        {"json not object", http->Post("/user/node/collect", device, "[1,2]", "application/json"), 200});
    cases.push_back(
        {"malformed form",
         http->Post("/user/node/collect", device, "node_id=%zz&&=&x", "application/x-www-form-urlencoded"),
         200});
    cases.push_back({"oversized",
                     http->Post("/user/feedback/submit", device, std::string(9 * 1024 * 1024, 'a'),
                                "application/x-www-form-urlencoded"),
                     413});
    cases.push_back({"upload without file", http->Post("/upload/image", device, httplib::Params{}), 200});
    for (const Case &c : cases) {
        if (!c.result) {
            // The service may cut an oversized upload short instead of reading it all.
            EXPECT_EQ(c.status, 413) << c.name << ": no answer";
            continue;
        }
        EXPECT_EQ(c.result->status, c.status) << c.name;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(c.result->body));
        // Even 404 and 413 answers must be JSON objects with a non-zero code.
        ASSERT_TRUE(doc.isObject()) << c.name << ": " << c.result->body;
        EXPECT_NE(doc.object().value("code").toInt(), 0) << c.name;
    }
}

TEST_F(Transport, FaultsAffectOnePathThroughEitherTransport) {
    // Both transports share the same device and run the same sequence of faults, each set in
    // process.
    for (const bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted ? "encrypted" : "plain");
        Wire w(*http, QStringLiteral("dev-fault"), encrypted);
        auto raw = [&] {
            // The raw answer, not decrypted, to see exactly what came over the wire.
            const std::string token = Encrypt::generateAppToken().toStdString();
            if (!encrypted)
                return http->Get("/user/app", httplib::Headers{{"X-Client-Device-Id", "dev-fault"}});
            const QString sep = QStringLiteral("~!_*_!~");
            return http->Post(
                "/e/dev-fault", httplib::Headers{},
                httplib::Params{
                    {"a", token},
                    {"p", Encrypt::aesEncrypt(QStringLiteral(R"({"X-Client-Device-Id":"dev-fault"})") + sep +
                                              "GET" + sep + "/user/app" + sep + "null")
                              .toStdString()}});
        };
        // A 50 ms delay only slows the answer and leaves it intact.
        server->setFault("/user/app", DevFault{.delayMs = 50});
        EXPECT_EQ(w.refresh().code(), 0) << "a delay alone still answers";

        // The forced status shows up as the HTTP status through either transport.
        server->setFault("/user/app", DevFault{.httpStatus = 503});
        EXPECT_EQ(w.refresh().status, 503);

        server->setFault("/user/app", DevFault{.body = DevFault::Body::notJson});
        WireAnswer a = w.refresh();
        EXPECT_EQ(a.status, 200);
        EXPECT_FALSE(a.envelope);
        EXPECT_FALSE(a.text.isEmpty()) << "decrypts (when encrypted) to a text that is not JSON";

        // The body is the JSON literal null, which still parses but is not an envelope.
        server->setFault("/user/app", DevFault{.body = DevFault::Body::jsonNull});
        EXPECT_EQ(w.refresh().text, "null");

        // Checked on the raw bytes, because a Wire would try to decrypt them and hide what
        // arrived.
        server->setFault("/user/app", DevFault{.body = DevFault::Body::undecryptable});
        auto undecryptable = raw();
        ASSERT_TRUE(undecryptable);
        EXPECT_FALSE(Encrypt::aesDecrypt(QString::fromStdString(undecryptable->body)));

        server->setFault("/user/app", DevFault{.body = DevFault::Body::drop});
        // With drop, the client gets no Result at all.
        EXPECT_FALSE(raw()) << "the connection is dropped";

        // Checked while the drop fault is still set on /user/app, then the faults are cleared so
        // the next transport starts clean.
        EXPECT_EQ(w.get("/user/bill/list").code(), 0) << "other paths are untouched";
        server->clearFaults();
        EXPECT_EQ(w.refresh().code(), 0);
    }
}

TEST_F(Transport, AdminCallsOverHttp) {
    Wire w(*http, QStringLiteral("dev-admin"), false);
    ASSERT_EQ(w.refresh().code(), 0);
    // Also expects that an HTTP answer arrived, and returns an empty object when none did.
    auto admin = [&](const std::string &what, const httplib::Params &params) {
        auto r = http->Post("/__admin/" + what, httplib::Headers{}, params);
        EXPECT_TRUE(r);
        return r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object() : QJsonObject();
    };
    EXPECT_EQ(admin("fault", {{"path", "/user/app"}, {"status", "502"}}).value("code").toInt(), 0);
    EXPECT_EQ(w.refresh().status, 502);
    // An unknown body kind is refused over HTTP as well.
    EXPECT_NE(admin("fault", {{"path", "/user/app"}, {"body", "weird"}}).value("code").toInt(), 0);
    EXPECT_EQ(admin("clear-faults", {}).value("code").toInt(), 0);
    EXPECT_EQ(w.refresh().status, 200);

    // The target is the device id, and on=1 switches the flag on.
    EXPECT_EQ(admin("account-flag", {{"target", "dev-admin"}, {"flag", "abnormal"}, {"on", "1"}})
                  .value("code")
                  .toInt(),
              0);
    EXPECT_EQ(w.refresh().code(), 30012);
    // An unknown target is refused.
    EXPECT_NE(admin("account-flag", {{"target", "nobody"}, {"flag", "abnormal"}}).value("code").toInt(), 0);

    const int before = w.refresh().user().value("user_id").toInt();
    EXPECT_EQ(admin("reset", {}).value("code").toInt(), 0);
    // The token from before the reset is dropped, so the refresh signs in as a new device.
    w.token.clear();
    const WireAnswer after = w.refresh();
    EXPECT_EQ(after.code(), 0) << "reset clears the flags with the accounts";
    EXPECT_EQ(after.user().value("user_id").toInt(), before) << "ids start over after a reset";

    w.token.clear();
    // Registers an email account, asks for a code, and checks that the admin lookup over HTTP
    // returns the same code the server holds in process.
    ASSERT_EQ(w.post("/user/account/regist",
                     {{"email", "carol@example.com"}, {"password", "secret123"}, {"invite_code", ""}})
                  .code(),
              0);
    ASSERT_EQ(w.post("/user/account/fetch-email-code", {{"email", "carol@example.com"}}).code(), 0);
    auto code = http->Get("/__admin/verification-code?account=carol@example.com");
    ASSERT_TRUE(code);
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(code->body))
                  .object()
                  .value("data")
                  .toObject()
                  .value("code")
                  .toString(),
              server->lastVerificationCode("carol@example.com"));
}

TEST_F(Transport, EndpointListAndUploads) {
    // The endpoint list points both API URLs at this server's own base URL.
    auto list = http->Get("/s3c/api-1011fsl.json");
    ASSERT_TRUE(list);
    const QJsonObject data =
        QJsonDocument::fromJson(QByteArray::fromStdString(list->body)).object().value("data").toObject();
    EXPECT_EQ(data.value("api_url1").toString(), server->baseUrl());
    EXPECT_EQ(data.value("api_url2").toString(), server->baseUrl());
    EXPECT_TRUE(data.value("cloud_url").toString().endsWith("/s3c/api-1011fsl.json"));

    // A small body shaped like a JPEG: JPEG start and end markers around 2000 filler bytes.
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(2000, '\x11') + "\xFF\xD9";
    // With complete_url set, the origin is expected as a full URL under baseUrl.
    httplib::MultipartFormDataItems items{{"image_file", jpeg, "shot.jpg", "image/jpeg"},
                                          {"complete_url", "1", "", ""}};
    auto up = http->Post("/upload/image", httplib::Headers{{"X-Client-Device-Id", "dev-up"}}, items);
    ASSERT_TRUE(up);
    const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(up->body)).object();
    ASSERT_EQ(answer.value("code").toInt(), 0) << up->body;
    const QString origin = answer.value("data").toObject().value("origin").toString();
    ASSERT_TRUE(origin.startsWith(server->baseUrl() + "/uploads/"));
    // Fetched back by its path alone; the bytes and the content type must match what was sent.
    auto back = http->Get(origin.mid(server->baseUrl().size()).toStdString());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->body, jpeg);
    EXPECT_EQ(back->get_header_value("Content-Type"), "image/jpeg");

    // A script sent under a .jpg name and an image type is refused, so the content is checked
    // rather than the name.
    httplib::MultipartFormDataItems notImage{{"image_file", "#!/bin/sh\necho hi\n", "x.jpg", "image/jpeg"}};
    auto refused = http->Post("/upload/image", httplib::Headers{}, notImage);
    ASSERT_TRUE(refused);
    EXPECT_NE(
        QJsonDocument::fromJson(QByteArray::fromStdString(refused->body)).object().value("code").toInt(), 0);
    // An upload name that was never stored answers 404.
    EXPECT_EQ(http->Get("/uploads/000000000000000000000000.jpg")->status, 404);
}

TEST_F(Transport, StaticPicturesServeRealFlagsAndAPlaceholderElsewhere) {
    // The flag folder comes from the default options, and the test needs the flag set installed
    // there.
    const QString flags = DevServerOptions().flagsDir;
    QFile sg(flags + "/sg.svg");
    ASSERT_TRUE(sg.open(QIODevice::ReadOnly)) << "iso-flags-svg is installed";
    const std::string sgSvg = sg.readAll().toStdString();

    struct Case {
        const char *path;
        const char *contentType;
        std::string body; // empty: the one-pixel placeholder
    };
    // Only a real lower-case two-letter country flag is served, as SVG despite the .png path.
    // Every other picture path answers 200 with the PNG placeholder.
    const Case cases[] = {
        {"/static/flags/sg.png", "image/svg+xml", sgSvg},
        {"/static/flags/qq.png", "image/png", {}},       // no such flag
        {"/static/flags/SG.png", "image/png", {}},       // codes are lower case
        {"/static/flags/sgp.png", "image/png", {}},      // and two letters
        {"/static/flags/_generic.png", "image/png", {}}, // not a country, though the folder has it
        {"/static/logo.png", "image/png", {}},
    };
    for (const Case &c : cases) {
        auto res = http->Get(c.path);
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, 200) << c.path;
        EXPECT_EQ(res->get_header_value("Content-Type"), c.contentType) << c.path;
        if (!c.body.empty())
            EXPECT_EQ(res->body, c.body) << c.path;
        else
            EXPECT_EQ(res->body.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8)) << c.path;
    }
    // Nothing outside the flag folder is reachable through the flag path.
    EXPECT_EQ(http->Get("/static/flags/../../etc/passwd.png")->body.find("root:"), std::string::npos);
}

// The pictures the seed names for the IPLC privilege, the bank card method and the comparison
// page are pictures of the service's own, decoded as the client decodes them: real sizes and
// drawings, not the one red pixel.
TEST_F(Transport, TheSeedsOwnPicturesAreDrawings) {
    // Minimum sizes per picture. Sampling every fourth pixel and finding at least 4 colours rules
    // out a flat or single-pixel image.
    const struct {
        const char *path;
        QSize atLeast;
    } cases[] = {
        {"/static/icons/iplc.png", {48, 48}},
        {"/static/icons/card.png", {48, 48}},
        {"/pages/images/privilege-compare.png", {600, 300}},
    };
    for (const auto &c : cases) {
        auto res = http->Get(c.path);
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, 200) << c.path;
        EXPECT_EQ(res->get_header_value("Content-Type"), "image/svg+xml") << c.path;
        const QImage image = QImage::fromData(QByteArray::fromStdString(res->body));
        ASSERT_FALSE(image.isNull()) << c.path;
        EXPECT_GE(image.width(), c.atLeast.width()) << c.path;
        EXPECT_GE(image.height(), c.atLeast.height()) << c.path;
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                colours.insert(image.pixel(x, y));
        EXPECT_GE(colours.size(), 4) << c.path;
    }
}

TEST_F(Transport, StopEndsAPendingDelay) {
    // The delay is 100000 ms, or 100 s, and the client's read timeout is 110 s, so neither ends
    // before the test would time out.
    server->setFault("/user/app", DevFault{.delayMs = 100000});
    // The client would wait longer than the delay: only the stop can end its request early.
    bool answered = false;
    std::thread waiting([this, &answered] {
        httplib::Client c("127.0.0.1", server->port());
        c.set_read_timeout(110);
        const httplib::Result res = c.Get("/user/app", httplib::Headers{{"X-Client-Device-Id", "dev-stop"}});
        answered = res && res->status == 200;
    });
    // Let the request reach its handler, then stop: the delayed answer must never arrive.
    for (int i = 0; i < 100; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    server->stop();
    waiting.join();
    // `answered` is false if no result came back or the status was not 200.
    EXPECT_FALSE(answered);
}

// A server may be stopped at any moment, also right after it started, and started again.
TEST(DevServerLifecycle, StopRightAfterStartReturns) {
    DevServer reused(testOptions());
    // Each round restarts the reused server and starts a new one that is destroyed while still
    // running. Afterwards the reused server must still serve.
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(reused.start());
        reused.stop();
        DevServer fresh(testOptions());
        ASSERT_TRUE(fresh.start());
    } // `fresh` stops as it goes
    ASSERT_TRUE(reused.start());
    httplib::Client c("127.0.0.1", reused.port());
    const auto answer = c.Get("/s3c/api-1011fsl.json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
}

// Runs `openssl` with arguments; true on exit status 0.
bool openssl(const QStringList &args) {
    // Waits up to 60 s and succeeds only on a normal exit with code 0.
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(DevServerTls, ServesHttpsWithACertificateFromATestCa) {
    // The temporary folder and every certificate in it are removed when the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ca = dir.filePath("ca.pem"), caKey = dir.filePath("ca.key");
    const QString cert = dir.filePath("server.pem"), key = dir.filePath("server.key"),
                  csr = dir.filePath("server.csr");
    const QString ext = dir.filePath("ext.cnf");
    {
        QFile f(ext);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n");
    }
    // Makes a self-signed CA valid for 2 days, then a server key and request, then signs the
    // request with the CA using the extension file.
    ASSERT_TRUE(openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", caKey, "-out", ca,
                         "-days", "2", "-subj", "/CN=Pomarel Test CA"}));
    ASSERT_TRUE(openssl(
        {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=127.0.0.1"}));
    ASSERT_TRUE(openssl({"x509", "-req", "-in", csr, "-CA", ca, "-CAkey", caKey, "-CAcreateserial", "-out",
                         cert, "-days", "2", "-extfile", ext}));

    DevServerOptions options = testOptions();
    options.tlsCert = cert;
    options.tlsKey = key;
    DevServer server(options);
    ASSERT_TRUE(server.start());
    // Giving a certificate and key switches the base URL to https.
    EXPECT_TRUE(server.baseUrl().startsWith("https://127.0.0.1:"));

    // This client trusts only the test CA and verifies the server certificate against it.
    httplib::Client https("https://127.0.0.1:" + std::to_string(server.port()));
    https.set_ca_cert_path(ca.toStdString());
    https.enable_server_certificate_verification(true);
    https.set_read_timeout(30);
    // Both transports must work over TLS, and the subscribe link must be an https URL.
    for (const bool encrypted : {false, true}) {
        Wire w(https, QStringLiteral("dev-tls"), encrypted);
        const WireAnswer a = w.refresh();
        EXPECT_EQ(a.code(), 0) << (encrypted ? "encrypted: " : "plain: ") << a.text.toStdString();
        EXPECT_TRUE(a.user().value("subscribe_link").toString().startsWith("https://"));
    }

    // A client that trusts nothing but the system store refuses the test CA's certificate.
    httplib::Client strict("https://127.0.0.1:" + std::to_string(server.port()));
    strict.set_ca_cert_path(cert.toStdString() + ".missing");
    strict.enable_server_certificate_verification(true);
    EXPECT_FALSE(strict.Get("/s3c/api-1011fsl.json"));

    // A certificate file that does not exist makes start() return false.
    DevServerOptions broken = testOptions();
    broken.tlsCert = dir.filePath("missing.pem");
    broken.tlsKey = key;
    DevServer refused(broken);
    EXPECT_FALSE(refused.start());
}

TEST(DevServerProgram, ServesAndExitsCleanlyOnSigterm) {
    QProcess program;
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.setReadChannel(QProcess::StandardError);
    // Starts the built program with port 0 and the node settings given on the command line.
    program.start(
        QStringLiteral(POMAREL_DEVSERVER_BIN),
        {"--port", "0", "--node-port", "9443", "--node-password", "pw-from-cli", "--node-sni", "n.test"});
    ASSERT_TRUE(program.waitForStarted(10000));
    QByteArray err;
    QRegularExpressionMatch match;
    const QRegularExpression listening("listening on (http://127\\.0\\.0\\.1:(\\d+))");
    // Keeps reading stderr until the listening line shows up or 30 s pass with no output.
    while (!(match = listening.match(QString::fromUtf8(err))).hasMatch() && program.waitForReadyRead(30000))
        err += program.readAllStandardError();
    ASSERT_TRUE(match.hasMatch()) << err.toStdString();

    // The port is the second capture group of the listening line.
    httplib::Client c("127.0.0.1", match.captured(2).toInt());
    auto r = c.Get("/user/app",
                   httplib::Headers{{"X-Client-Device-Id", "dev-cli"}, {"X-Client-Token", "tok-secret-123"}});
    ASSERT_TRUE(r);
    const QJsonObject data =
        QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object().value("data").toObject();
    // The first node of the first group must carry the node port and password given on the command
    // line.
    const QJsonObject demo = data.value("node_group_list")
                                 .toArray()
                                 .first()
                                 .toObject()
                                 .value("node_list")
                                 .toArray()
                                 .first()
                                 .toObject();
    EXPECT_EQ(demo.value("server_port").toInt(), 9443);
    EXPECT_EQ(demo.value("password").toString(), "pw-from-cli");

    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    err += program.readAllStandardError();
    const QString log = QString::fromUtf8(err);
    // Each request is logged as its method, path, status and code.
    EXPECT_TRUE(log.contains("GET /user/app 200 code=0")) << log.toStdString();
    // The log names paths and codes, never secrets.
    EXPECT_FALSE(log.contains("tok-secret-123"));
    // The user's token and raw password taken from the answer must not appear in the log either.
    EXPECT_FALSE(log.contains(data.value("user_data").toObject().value("token").toString()));
    EXPECT_FALSE(log.contains(data.value("user_data").toObject().value("password_raw").toString()));
    EXPECT_FALSE(log.contains("pw-from-cli"));
}

} // namespace
