#include "ProxyTestWorld.h"

#include <QColor>
#include <QTcpServer>
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString loopback = QStringLiteral("127.0.0.1");

// A loopback port whose accept queue is full and never drained: new connection attempts are
// dropped by the kernel, so a probe waits for its time-out and no traffic leaves the machine.
class BlackHole {
public:
    BlackHole() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&addr), len) != 0 ||
            ::listen(m_listener, 0) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
            return;
        port = ntohs(addr.sin_port);
        // Fill the queue: connect until an attempt no longer completes.
        for (int i = 0; i < 8; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
            ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
            pollfd p{fd, POLLOUT, 0};
            const bool connected = ::poll(&p, 1, 300) == 1;
            m_fillers.push_back(fd);
            if (!connected)
                break;
        }
    }
    ~BlackHole() {
        for (int fd : m_fillers)
            ::close(fd);
        ::close(m_listener);
    }
    quint16 port = 0;

private:
    int m_listener = -1;
    std::vector<int> m_fillers;
};

// A loopback port nobody listens on (bound once, then released): connections are refused.
quint16 refusingPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

class NetworkTest : public ::testing::Test {
protected:
    ProxyWorld w;
    Network network{w.random, w.proxy.get()};

    int ping(const QString &address, int port) {
        auto result = track(network.pingMs(address, port));
        EXPECT_TRUE(waitUntil([&] { return result->done; }, 20'000));
        return result->value;
    }
};

TEST_F(NetworkTest, ListeningPortGivesAFloorOrMore) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    w.random.script = {105, 37};
    const int figure = ping(loopback, server.serverPort());
    // A loopback connect takes far less than 37 ms × 1.05, so the floor drawn shows.
    EXPECT_GE(figure, 37);
    EXPECT_LT(figure, 1700);
    EXPECT_EQ(w.random.calls, (QList<QPair<int, int>>{{105, 111}, {20, 43}}));
    EXPECT_EQ(network.getLastPingResult(loopback, server.serverPort()), figure);
}

TEST_F(NetworkTest, RefusedPortIsAFailure) {
    const quint16 port = refusingPort();
    EXPECT_EQ(ping(loopback, port), -2);
    EXPECT_EQ(network.getLastPingResult(loopback, port), -2);
    EXPECT_EQ(Network::parseDelayColorAndText(network.getLastPingResult(loopback, port)).text, "超时");
}

TEST_F(NetworkTest, SilentPortTimesOut) {
    BlackHole hole;
    ASSERT_NE(hole.port, 0);
    EXPECT_EQ(ping(loopback, hole.port), -1);
    EXPECT_EQ(network.getLastPingResult(loopback, hole.port), -1);
}

TEST_F(NetworkTest, HostNamesAndBadPortsAreNotProbed) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const QList<QPair<QString, int>> cases{
        {"localhost", server.serverPort()}, {loopback, 0}, {loopback, 65536}, {loopback, -1}, {"", 443},
        {"::1", server.serverPort()},
    };
    for (const auto &[address, port] : cases) {
        EXPECT_EQ(ping(address, port), -1) << address.toStdString() << ":" << port;
        EXPECT_FALSE(network.getLastPingResult(address, port).has_value());
    }
    EXPECT_EQ(server.hasPendingConnections(), false);
    EXPECT_TRUE(w.random.calls.isEmpty());
}

TEST_F(NetworkTest, WhileConnectedFiguresAreDerivedFromTheCache) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 refused = refusingPort();
    EXPECT_EQ(ping(loopback, refused), -2);
    w.random.script = {105, 20};
    const int first = ping(loopback, server.serverPort());

    w.proxy->setVpnIsOpen(true);
    // A failure stays a failure, without a probe or a draw.
    w.random.calls.clear();
    EXPECT_EQ(ping(loopback, refused), -2);
    EXPECT_TRUE(w.random.calls.isEmpty());

    // A figure moves by the drawn divisor, never below the drawn floor.
    w.random.script = {80, 20};
    const int moved = ping(loopback, server.serverPort());
    EXPECT_EQ(moved, std::max(first * 100 / 80, 20));
    EXPECT_EQ(w.random.calls, (QList<QPair<int, int>>{{78, 120}, {20, 43}}));
    w.random.script = {100, 42};
    EXPECT_EQ(ping(loopback, server.serverPort()), std::max(moved, 42));
    EXPECT_EQ(server.hasPendingConnections(), true); // only the first ping connected
    server.nextPendingConnection();
    EXPECT_FALSE(server.hasPendingConnections());

    // An address never measured is measured even while connected.
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    EXPECT_GT(ping(loopback, other.serverPort()), 0);
    EXPECT_TRUE(waitUntil([&] { return other.hasPendingConnections(); }));
}

TEST_F(NetworkTest, ProbesRunSideBySide) {
    BlackHole hole;
    ASSERT_NE(hole.port, 0);
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    std::vector<std::shared_ptr<Outcome<int>>> silent;
    for (int i = 0; i < 20; ++i)
        silent.push_back(track(network.pingMs(loopback, hole.port)));
    auto quick = track(network.pingMs(loopback, server.serverPort()));
    // The quick probe ends while the 20 silent ones still wait: none of them blocks the others.
    ASSERT_TRUE(waitUntil([&] { return quick->done; }, 20'000));
    EXPECT_GT(quick->value, 0);
    EXPECT_TRUE(std::none_of(silent.begin(), silent.end(), [](const auto &o) { return o->done; }));
    ASSERT_TRUE(waitUntil(
        [&] { return std::all_of(silent.begin(), silent.end(), [](const auto &o) { return o->done; }); },
        20'000));
    for (const auto &o : silent)
        EXPECT_EQ(o->value, -1);
}

// The node list may go away while its probes still run: a late answer writes no cache and draws
// nothing from a random source that may be gone too.
TEST_F(NetworkTest, AProbeThatOutlivesItsOwnerTouchesNothing) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    auto owner = std::make_unique<Network>(w.random, w.proxy.get());
    auto result = track(owner->pingMs(loopback, server.serverPort()));
    ASSERT_FALSE(result->done);
    owner.reset();
    ASSERT_TRUE(waitUntil([&] { return result->done; }, 20'000));
    EXPECT_GT(result->value, 0);
    EXPECT_TRUE(w.random.calls.isEmpty());
}

TEST(NetworkDisplay, ColourBands) {
    const QColor grey("#858585"), green("#15C073"), orange("#F79900"), red("#E50914");
    const QList<std::tuple<QVariant, QString, QColor>> cases{
        {QVariant(), "-", grey}, {-2, "超时", grey},
        {-1, "超时", grey},      {0, "超时", grey},
        {1, "1ms", green},       {150, "150ms", green},
        {151, "151ms", orange},  {800, "800ms", orange},
        {801, "801ms", red},     {QVariant(QString("x")), "-", grey},
    };
    for (const auto &[latency, text, colour] : cases) {
        const auto shown = Network::parseDelayColorAndText(latency);
        EXPECT_EQ(shown.text, text) << latency.toString().toStdString();
        EXPECT_EQ(QColor(shown.color), colour) << latency.toString().toStdString();
    }
}

} // namespace
