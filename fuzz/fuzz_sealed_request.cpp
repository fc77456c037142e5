// The reference service's sealed-request reader, reached the way a client reaches it: a form POST
// to /e/<device id> on a service running in this process. Most inputs are sealed with the real
// key and a fresh token, so the fuzzer explores what the reader does after decryption (the
// headers, method, path and parameters, then the call itself); the rest send the form fields
// "a" and "p" as they are.
#include "DevServer.h"
#include "FuzzSupport.h"
#include "common/Encrypt.h"

#include <httplib.h>

namespace {

DevServer *service = nullptr;
httplib::Client *client = nullptr;

std::string toStd(const QString &s) {
    const QByteArray utf8 = s.toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::quietMessages();
    DevServerOptions options;
    options.threads = 2;
    options.logRequests = false;
    options.passwordHashIterations = 1;
    service = new DevServer(options);
    if (!service->start())
        fuzz::broken("the service does not start");
    client = new httplib::Client("127.0.0.1", service->port());
    client->set_keep_alive(true);
    client->set_read_timeout(10);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static int runs = 0;
    // The service keeps what the calls create; start again now and then so memory stays flat.
    if (++runs % 2000 == 0)
        service->reset();
    if (size == 0)
        return 0;
    const QByteArray input = fuzz::bytes(data + 1, size - 1);
    httplib::Params form;
    if (data[0] & 1) {
        const auto [a, p] = fuzz::splitAt(input, '\0');
        form.emplace("a", a.toStdString());
        form.emplace("p", p.toStdString());
    } else {
        form.emplace("a", toStd(Encrypt::generateAppToken()));
        form.emplace("p", toStd(Encrypt::aesEncrypt(QString::fromUtf8(input))));
    }
    const httplib::Result result = client->Post("/e/fuzz-device-0001", form);
    // Every request gets an answer: a reader that throws or stalls shows up here.
    fuzz::check(bool(result), "the service answers", QString::fromStdString(httplib::to_string(result.error())));
    fuzz::check(result->status == 200 || result->status >= 400, "a plain status",
                QString::number(result->status));
    return 0;
}
