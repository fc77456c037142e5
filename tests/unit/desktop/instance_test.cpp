// The running program's end of the one-instance socket, with a hand-made caller: it takes a
// well-formed command line and refuses anything else. (Two real programs: tests/integration/desktop.)
#include "host/SingleInstance.h"
#include "support/TestWorld.h"

#include <QDataStream>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray framed(const QByteArray &body, quint32 declared) {
    QByteArray out;
    QDataStream(&out, QIODevice::WriteOnly) << declared;
    return out + body;
}

/// Sends `bytes` and tells whether the program accepted them ("k") before closing.
bool send(const QString &socketPath, const QByteArray &bytes) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!waitUntil([&] { return socket.state() == QLocalSocket::ConnectedState; }, 5000))
        return false;
    socket.write(bytes);
    waitUntil([&] { return socket.bytesAvailable() > 0 || socket.state() == QLocalSocket::UnconnectedState; },
              5000);
    return socket.read(1) == "k";
}

} // namespace

TEST(SingleInstance, TheRunningProgramTakesACommandLineAndRefusesAnythingElse) {
    QTemporaryDir data;
    SingleInstance instance(data.filePath("client"));
    ASSERT_EQ(instance.claim({}), SingleInstance::Role::primary) << instance.error().toStdString();
    EXPECT_TRUE(QFileInfo(data.filePath("client")).isDir()) << "the data folder is made";
    const QString path = SingleInstance::socketPath(data.filePath("client"));
    QSignalSpy received(&instance, &SingleInstance::argumentsReceived);

    const QByteArray good = R"(["--api-root","http://127.0.0.1:9/"])";
    EXPECT_TRUE(send(path, framed(good, good.size())));
    ASSERT_TRUE(waitUntil([&] { return received.count() == 1; }, 5000));
    EXPECT_EQ(received.at(0).at(0).toStringList(), QStringList({"--api-root", "http://127.0.0.1:9/"}));

    const struct {
        const char *what;
        QByteArray bytes;
    } refused[] = {
        {"not a list", framed(R"({"a":1})", 7)},
        {"a list of numbers", framed("[1,2]", 5)},
        {"not JSON", framed("--minimized", 11)},
        {"more than the limit", framed("[]", SingleInstance::maxMessageBytes + 1)},
    };
    for (const auto &r : refused)
        EXPECT_FALSE(send(path, r.bytes)) << r.what;
    EXPECT_EQ(received.count(), 1);
}

// The lock names our pid, host and program: like every other file of ours, only its owner reads it.
TEST(SingleInstance, TheLockIsReadableByItsOwnerAlone) {
    QTemporaryDir data;
    SingleInstance instance(data.filePath("client"));
    ASSERT_EQ(instance.claim({}), SingleInstance::Role::primary) << instance.error().toStdString();
    const QFileInfo lock(data.filePath("client/tarvix.lock"));
    ASSERT_TRUE(lock.exists());
    EXPECT_EQ(lock.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST(SingleInstance, EachDataFolderHasItsOwnSocket) {
    EXPECT_NE(SingleInstance::socketPath("/tmp/a"), SingleInstance::socketPath("/tmp/b"));
    EXPECT_EQ(SingleInstance::socketPath("/tmp/a"), SingleInstance::socketPath("/tmp//a/"));
}
