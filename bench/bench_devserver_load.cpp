// Load on the reference service: N concurrent loopback clients, each with its own device, calling
// the encrypted global data endpoint and a plain paged list. Bounded by a request count per client
// and a wall-clock limit. Prints requests per second and the latency median and 99th percentile.
//
//   bench_devserver_load [clients=200] [requests-per-client=25] [keep-alive=0] [limit-seconds=60]

#include "DevServer.h"
#include "common/Encrypt.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <httplib.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Builds the encrypted "p" field. It joins the client headers as compact JSON, the method, the
// path and the JSON query with a separator, then seals the whole text with Encrypt::aesEncrypt.
std::string sealedAppRequest(const QString &device) {
    const QString sep = QStringLiteral("~!_*_!~");
    const QJsonObject headers{
        {"X-Client-Device-Id", device}, {"User-Agent", "bench"}, {"X-Client-Language", "zh_CN"}};
    return Encrypt::aesEncrypt(QString::fromUtf8(QJsonDocument(headers).toJson(QJsonDocument::Compact)) +
                               sep + "GET" + sep + "/user/app" + sep + R"({"connected":0,"force_load":1})")
        .toStdString();
}

// A reply counts as good only with status 200, a body that decrypts (on the encrypted route), and
// a JSON object whose code is 0. A missing code reads as -1 and fails.
bool goodEnvelope(const httplib::Result &r, bool encrypted) {
    if (!r || r->status != 200)
        return false;
    QString text = QString::fromStdString(r->body);
    if (encrypted) {
        const auto plain = Encrypt::aesDecrypt(text);
        if (!plain)
            return false;
        text = *plain;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    return doc.isObject() && doc.object().value(QStringLiteral("code")).toInt(-1) == 0;
}

} // namespace

int main(int argc, char **argv) {
    // atoi gives 0 for non-numeric text, so any argument that is bad or below 1 becomes 1.
    const int clients = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int perClient = argc > 2 ? std::max(1, std::atoi(argv[2])) : 25;
    // Any nonzero fourth argument turns keep-alive on.
    const bool keepAlive = argc > 3 && std::atoi(argv[3]) != 0;
    const int limitSeconds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 60;

    DevServerOptions options;
    options.logRequests = false;
    options.newDevicesPerMinute = 0; // every client is a new device on loopback
    DevServer server(options);
    // Exit code 1 marks a server that did not start, apart from code 3 for failed requests.
    if (!server.start())
        return 1;
    const int port = server.port();

    // First contact creates each device's account (a password hash each); not part of the measure.
    {
        std::vector<std::thread> warm;
        std::atomic<int> next{0};
        // Four warm-up threads share one atomic counter, each taking the next client index until
        // every device has made its first contact before timing starts.
        for (int t = 0; t < 4; ++t)
            warm.emplace_back([&] {
                httplib::Client c("127.0.0.1", port);
                for (int i = next++; i < clients; i = next++)
                    c.Get("/user/app",
                          httplib::Headers{{"X-Client-Device-Id", "bench-" + std::to_string(i)}});
            });
        for (auto &t : warm)
            t.join();
    }

    // Each client thread appends only to its own vector, so no lock is needed while recording.
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
    std::atomic<int> failures{0};
    std::atomic<bool> go{false};
    // The deadline is fixed before the threads are created, so thread start-up counts against the
    // limit.
    const auto deadline = Clock::now() + std::chrono::seconds(limitSeconds);
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            const QString device = QStringLiteral("bench-%1").arg(i);
            httplib::Client c("127.0.0.1", port);
            c.set_keep_alive(keepAlive);
            c.set_connection_timeout(10);
            c.set_read_timeout(30);
            // Threads spin until go is set, so all clients start requesting together; begin is
            // taken just before the release.
            while (!go)
                std::this_thread::yield();
            // A client stops at perClient requests or at the deadline, whichever comes first. The
            // deadline is checked only between requests, so one in flight can run past it, up to
            // the 30-second read timeout.
            for (int n = 0; n < perClient && Clock::now() < deadline; ++n) {
                const auto start = Clock::now();
                bool ok;
                // Even-numbered requests go to the encrypted endpoint and odd ones to the plain
                // list. With 25 requests per client, that is 13 encrypted and 12 plain.
                if (n % 2 == 0) {
                    ok = goodEnvelope(c.Post("/e/" + device.toStdString(), httplib::Headers{},
                                             httplib::Params{{"a", Encrypt::generateAppToken().toStdString()},
                                                             {"p", sealedAppRequest(device)}}),
                                      true);
                } else {
                    ok = goodEnvelope(c.Get("/user/message/list?offset=0&limit=20",
                                            httplib::Headers{{"X-Client-Device-Id", device.toStdString()}}),
                                      false);
                }
                // Failed requests are timed as well, so the percentiles include them.
                latencies[size_t(i)].push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                if (!ok)
                    ++failures;
            }
        });
    }
    const auto begin = Clock::now();
    go = true;
    for (auto &t : threads)
        t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    server.stop();

    std::vector<double> all;
    for (const auto &l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    auto pct = [&](double p) {
        // The percentile is the sample at index floor(p × count), capped at the last one. For
        // example, with 1000 samples p99 reads index 990.
        return all.empty() ? 0.0 : all[std::min(all.size() - 1, size_t(p * double(all.size())))];
    };
    std::printf("clients=%d requests=%zu failures=%d keep-alive=%d seconds=%.2f\n", clients, all.size(),
                failures.load(), keepAlive ? 1 : 0, seconds);
    std::printf("requests/s=%.0f p50=%.1fms p99=%.1fms max=%.1fms\n", double(all.size()) / seconds, pct(0.50),
                pct(0.99), all.empty() ? 0.0 : all.back());
    // Exit code 3 when any request failed, even if all of them ran.
    return failures == 0 ? 0 : 3;
}
