// LAN access with the real parts (service scripts, v2ray, privoxy, a Trojan node on loopback),
// seen from a LAN peer. The test process runs in a network namespace of its own (this machine);
// the peer is a second namespace joined to it by a veth pair with private addresses that exist
// only inside the two namespaces. The peer may use the proxy for a target on the LAN, but never
// to reach this machine's own addresses; with LAN access off nothing listens on the LAN side.
#include "host/ProxyServiceHandler.h"
#include "host/testing/TrojanNode.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

const char *const kHostAddress = "10.213.77.1";
const char *const kPeerAddress = "10.213.77.2";

bool writeFile(const char *path, const QByteArray &text) {
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Before main() and any thread: the whole process moves into a new network namespace, as root
// directly or, for a developer without root, inside a user namespace of its own.
QString enterOwnNetwork() {
    if (::unshare(CLONE_NEWNET) == 0)
        return {};
    const QByteArray uid = QByteArray::number(::getuid());
    const QByteArray gid = QByteArray::number(::getgid());
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return QStringLiteral("no network namespace: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (!writeFile("/proc/self/setgroups", "deny") || !writeFile("/proc/self/uid_map", "0 " + uid + " 1") ||
        !writeFile("/proc/self/gid_map", "0 " + gid + " 1"))
        return QStringLiteral("cannot map the user in the new namespace");
    return {};
}

const QString namespaceError = enterOwnNetwork();

/// The namespace a /proc/<pid>/ns/net link names ("net:[inode]"); empty when unreadable.
QByteArray namespaceOf(const QString &link) {
    char target[64] = {};
    const ssize_t n = ::readlink(QFile::encodeName(link).constData(), target, sizeof target - 1);
    return n > 0 ? QByteArray(target, n) : QByteArray();
}

/// Runs a program to its end; its standard output, or nothing when it failed.
QString run(const QString &program, const QStringList &args, bool *ok = nullptr) {
    QProcess process;
    process.start(program, args);
    const bool finished = process.waitForFinished(60000);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput());
}

/// A tiny HTTP server in a thread of its own that answers every request with one text. Given a
/// namespace file, its socket lives in that namespace.
class TextServer {
public:
    TextServer(const QString &netns, const char *address, QByteArray text)
        : m_text(std::move(text)) {
        std::atomic<int> ready{0};
        m_thread = std::thread([this, netns, address, &ready] {
            if (!netns.isEmpty()) {
                const int fd = ::open(QFile::encodeName(netns).constData(), O_RDONLY | O_CLOEXEC);
                if (fd < 0 || ::setns(fd, CLONE_NEWNET) != 0) {
                    ready = -1;
                    return;
                }
                ::close(fd);
            }
            m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            ::inet_pton(AF_INET, address, &sa.sin_addr);
            socklen_t len = sizeof sa;
            if (::bind(m_fd, reinterpret_cast<sockaddr *>(&sa), len) != 0 || ::listen(m_fd, 16) != 0 ||
                ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&sa), &len) != 0) {
                ready = -1;
                return;
            }
            m_port = ntohs(sa.sin_port);
            ready = 1;
            serve();
        });
        while (ready == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TextServer() {
        m_stop = true;
        m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    quint16 port() const { return m_port; }

private:
    void serve() {
        const QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_text.size()) +
                                 "\r\nConnection: close\r\n\r\n" + m_text;
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            char buffer[4096];
            pollfd c{client, POLLIN, 0};
            if (::poll(&c, 1, 5000) > 0 && ::recv(client, buffer, sizeof buffer, 0) > 0)
                (void)!::send(client, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    QByteArray m_text;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    int m_fd = -1;
    quint16 m_port = 0;
};

class LanAccessTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (!namespaceError.isEmpty())
            GTEST_SKIP() << namespaceError.toStdString();
        ASSERT_TRUE(root.isValid());
        bool ok = false;
        run("ip", {"link", "set", "lo", "up"}, &ok);
        ASSERT_TRUE(ok) << "loopback of the test's own namespace";

        // The peer: a process holding a second namespace, joined to ours by a veth pair.
        peer.start("unshare", {"--net", "sleep", "600"});
        ASSERT_TRUE(peer.waitForStarted());
        peerNetns = QStringLiteral("/proc/%1/ns/net").arg(peer.processId());
        ASSERT_TRUE(QTest::qWaitFor([this] { return namespaceOf(peerNetns) != namespaceOf("/proc/self/ns/net"); }, 10000));
        const QString pid = QString::number(peer.processId());
        for (const QStringList &args : {
                 QStringList{"ip", "link", "add", "lanhost", "type", "veth", "peer", "name", "lanpeer", "netns", pid},
                 QStringList{"ip", "addr", "add", QString(kHostAddress) + "/24", "dev", "lanhost"},
                 QStringList{"ip", "link", "set", "lanhost", "up"},
                 QStringList{"nsenter", "-t", pid, "-n", "ip", "addr", "add", QString(kPeerAddress) + "/24", "dev", "lanpeer"},
                 QStringList{"nsenter", "-t", pid, "-n", "ip", "link", "set", "lanpeer", "up"},
                 QStringList{"nsenter", "-t", pid, "-n", "ip", "link", "set", "lo", "up"},
             }) {
            run(args.first(), args.mid(1), &ok);
            ASSERT_TRUE(ok) << args.join(' ').toStdString();
        }

        QDir().mkpath(root.filePath("node"));
        useKeyfileProxySettings(root.filePath("config"));
        node = std::make_unique<TrojanNode>(root.filePath("node"));
        QString error;
        ASSERT_TRUE(node->start(&error)) << error.toStdString();
        qputenv("SSL_CERT_FILE", node->caFile().toUtf8());
        socksPort = freePortPair();
        ASSERT_NE(socksPort, 0);
        handler = std::make_unique<ProxyServiceHandler>(
            HostPaths{QString(TARVIX_TEST_SERVICE_DIR), root.filePath("data"), root.filePath("data/prefs.json")});
        handler->launch();

        lanTarget = std::make_unique<TextServer>(peerNetns, kPeerAddress, "hello-lan-target");
        thisMachine = std::make_unique<TextServer>(QString(), "0.0.0.0", "hello-this-machine");
        ASSERT_NE(lanTarget->port(), 0);
        ASSERT_NE(thisMachine->port(), 0);
        // Without the proxy the peer reaches both: what the proxy refuses below is its own doing.
        ASSERT_EQ(fromPeer({}, url(kPeerAddress, lanTarget->port())), "hello-lan-target");
        ASSERT_EQ(fromPeer({}, url(kHostAddress, thisMachine->port())), "hello-this-machine");
    }
    void TearDown() override {
        if (handler)
            handler->handle("stopVPN", QVariant());
        node.reset();
        qunsetenv("SSL_CERT_FILE");
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished();
        }
        // Gone with the peer's namespace too, but not at once: the next test in this process
        // makes the pair again.
        run("ip", {"link", "del", "lanhost"});
    }

    QVariant start(int mode, bool lan) {
        const QVariantMap args{{"server", "127.0.0.1"},  {"port", node->port()},         {"password", node->password()},
                               {"proxyMode", mode},      {"socks5ProxyPort", socksPort}, {"allowLanConnect", lan},
                               {"sni", node->sni()}};
        return handler->handle("startVPN", args).value;
    }
    static QString url(const QString &host, quint16 port) { return QStringLiteral("http://%1:%2/").arg(host).arg(port); }
    /// curl in the peer's namespace; `proxy` are curl's proxy options (none: a direct request).
    QString fromPeer(const QStringList &proxy, const QString &target) {
        return run("nsenter", QStringList{"-t", QString::number(peer.processId()), "-n", "curl", "-sS", "--max-time",
                                          "10", "--noproxy", ""} +
                                  proxy + QStringList{target});
    }
    QStringList viaSocks() const { return {"--socks5-hostname", QStringLiteral("%1:%2").arg(kHostAddress).arg(socksPort)}; }
    QStringList viaHttp() const { return {"-x", QStringLiteral("http://%1:%2").arg(kHostAddress).arg(socksPort - 1)}; }

    QTemporaryDir root;
    QProcess peer;
    QString peerNetns;
    std::unique_ptr<TrojanNode> node;
    quint16 socksPort = 0;
    std::unique_ptr<ProxyServiceHandler> handler;
    std::unique_ptr<TextServer> lanTarget;
    std::unique_ptr<TextServer> thisMachine;
};

} // namespace

TEST_P(LanAccessTest, APeerUsesTheProxyButNeverReachesThisMachine) {
    ASSERT_EQ(start(GetParam(), true), QVariant(true));
    for (const QStringList &proxy : {viaSocks(), viaHttp()}) {
        const std::string how = proxy.join(' ').toStdString();
        EXPECT_EQ(fromPeer(proxy, url(kPeerAddress, lanTarget->port())), "hello-lan-target") << how;
        // The loopback-only page, by every name of this machine.
        for (const char *host : {"127.0.0.1", "127.1.2.3", "localhost", "LocalHost.", "[::ffff:127.0.0.1]"})
            EXPECT_FALSE(fromPeer(proxy, url(host, node->originPort())).contains("hello-origin")) << how << " " << host;
        // A service on every address of this machine, by its LAN address and the unspecified one.
        for (const char *host : {kHostAddress, "0.0.0.0"})
            EXPECT_FALSE(fromPeer(proxy, url(host, thisMachine->port())).contains("hello-this-machine"))
                << how << " " << host;
    }
}

TEST_P(LanAccessTest, WithoutLanAccessNothingListensOnTheLanSide) {
    ASSERT_EQ(start(GetParam(), false), QVariant(true));
    for (const quint16 port : {socksPort, quint16(socksPort - 1)}) {
        bool connected = true;
        run("nsenter", {"-t", QString::number(peer.processId()), "-n", "bash", "-c",
                        QStringLiteral("exec 3<>/dev/tcp/%1/%2").arg(kHostAddress).arg(port)},
            &connected);
        EXPECT_FALSE(connected) << "something listens on the LAN side at port " << port;
    }
    // This machine itself still uses it.
    EXPECT_EQ(run("curl", {"-sS", "--max-time", "10", "--noproxy", "", "--socks5-hostname",
                           QStringLiteral("127.0.0.1:%1").arg(socksPort), url(kPeerAddress, lanTarget->port())}),
              "hello-lan-target");
}

INSTANTIATE_TEST_SUITE_P(Modes, LanAccessTest, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return info.param == 1 ? std::string("Smart") : std::string("Global");
                         });
