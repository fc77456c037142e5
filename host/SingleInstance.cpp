/*
 * Keeps one program per data folder with a lock file and a local socket. claim() creates the
 * folder if needed, then loops: taking the lock makes this process primary and starts the server;
 * a held lock leads to handOver(), which sends a 4-byte big-endian length plus a compact JSON
 * array of strings and waits for one acknowledgement byte. The primary's onConnection() reads that
 * frame, checks its size and shape, acknowledges and emits argumentsReceived. Both ends check the
 * peer's user id.
 */
#include "host/SingleInstance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <sys/socket.h>
#include <unistd.h>

namespace {
Q_LOGGING_CATEGORY(lcInstance, "tarvix.instance")

constexpr int answerWaitMs = 3000;
// The one byte the primary sends back after accepting a command line; handOver() counts any other
// byte, or none, as a failed hand-over.
constexpr char accepted = 'k';

// Another user's process on the same machine can reach a socket in /tmp: only our own are heard.
bool sameUser(const QLocalSocket &socket) {
    // A missing descriptor or a failed SO_PEERCRED query counts as another user.
    ucred peer{};
    socklen_t size = sizeof peer;
    const auto fd = static_cast<int>(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

QByteArray frame(const QStringList &arguments) {
    const QByteArray body =
        QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
    QByteArray out;
    // QDataStream writes the length as 4 big-endian bytes, the form onConnection() reads back.
    QDataStream(&out, QIODevice::WriteOnly) << quint32(body.size());
    return out + body;
}
} // namespace

SingleInstance::SingleInstance(QString dataDir, QObject *parent)
    : QObject(parent)
    , m_dataDir(std::move(dataDir))
    , m_socketPath(socketPath(m_dataDir))
    , m_lock(m_dataDir + QStringLiteral("/tarvix.lock")) {
    // Only a dead holder makes a lock stale, never its age: a program may run for weeks.
    m_lock.setStaleLockTime(0);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
}

SingleInstance::~SingleInstance() {
    m_server.close();
}

QString SingleInstance::socketPath(const QString &dataDir) {
    // The canonical path lets two spellings of one folder, such as a symlink or a trailing slash,
    // share a socket. A folder that does not exist yet has no canonical path, so the cleaned path
    // is used, and claim() computes the name again after creating it.
    const QString canonical = QFileInfo(dataDir).canonicalFilePath();
    const QByteArray key = (canonical.isEmpty() ? QDir::cleanPath(dataDir) : canonical).toUtf8();
    // The effective user id and 16 hex digits of the SHA-256 keep the name short and distinct per
    // user and folder.
    const QString name = QStringLiteral("tarvix-%1-%2.sock")
                             .arg(::geteuid())
                             .arg(QString::fromLatin1(
                                 QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16)));
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + '/' + name;
}

SingleInstance::Role SingleInstance::claim(const QStringList &arguments, int timeoutMs) {
    QDir dir(m_dataDir);
    if (!dir.exists()) {
        if (!dir.mkpath(QStringLiteral("."))) {
            m_error = QStringLiteral("cannot create the data folder %1").arg(m_dataDir);
            m_userMessage = QStringLiteral("无法创建数据目录：%1\n请检查它的上级目录的权限和剩余空间。").arg(m_dataDir);
            return Role::failed;
        }
        // Only a folder created here is made owner-only; an existing folder keeps its mode.
        QFile::setPermissions(m_dataDir,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_socketPath = socketPath(m_dataDir);
    }
    // A negative timeout gives a deadline that never expires.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // tryLock(0) returns at once, so the loop sets the pace: a lock attempt, a hand-over
        // attempt bounded by its 3-second waits, then a 100 ms pause.
        if (m_lock.tryLock(0)) {
            // QLockFile writes with the umask's mode (0644 as a rule): our pid, host and name are no
            // one else's business, like every other file of ours. Set again on each take-over,
            // since a stale lock is replaced by a new file.
            QFile::setPermissions(m_lock.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            // The lock makes us the folder's only program: a socket left by a killed one is ours to replace.
            QLocalServer::removeServer(m_socketPath);
            m_server.setSocketOptions(QLocalServer::UserAccessOption);
            // A failed listen still leaves this process primary. Later launches then fail to hand
            // over and, at their deadline, report it as not answering.
            if (!m_server.listen(m_socketPath))
                qCWarning(lcInstance, "a second launch cannot reach this one: %s",
                          qPrintable(m_server.errorString()));
            return Role::primary;
        }
        // LockFailedError means a live process holds the lock. Any other error, such as
        // permissions or a full disk, will not go away by retrying.
        if (m_lock.error() != QLockFile::LockFailedError) {
            m_error = QStringLiteral("cannot take the lock in %1").arg(m_dataDir);
            m_userMessage = QStringLiteral("无法写入数据目录：%1\n请检查该目录的权限和剩余空间。").arg(m_dataDir);
            return Role::failed;
        }
        if (handOver(arguments))
            return Role::handedOver;
        // The deadline is checked only after one lock and one hand-over attempt, so even a zero
        // timeout tries both once.
        if (deadline.hasExpired()) {
            qint64 pid = 0;
            QString host, app;
            // The pid is read from the lock file only for the messages; it stays 0 if it cannot be
            // read.
            m_lock.getLockInfo(&pid, &host, &app);
            m_error = QStringLiteral("the program already running for %1 (pid %2) does not answer")
                          .arg(m_dataDir)
                          .arg(pid);
            m_userMessage = QStringLiteral("使用数据目录 %1 的另一个 Pomarel（进程 %2）没有响应，请结束它后重新打开。")
                                .arg(m_dataDir)
                                .arg(pid);
            return Role::failed;
        }
        // The holder is still starting, or has just ended: try both ways again shortly.
        QThread::msleep(100);
    }
}

bool SingleInstance::handOver(const QStringList &arguments) {
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(answerWaitMs))
        return false;
    if (!sameUser(socket)) {
        qCWarning(lcInstance, "%s belongs to another user; not handing over", qPrintable(m_socketPath));
        return false;
    }
    const QByteArray message = frame(arguments);
    // The primary refuses a larger body. Such a command line is never sent, so claim() keeps
    // failing until its deadline.
    if (message.size() > maxMessageBytes + 4)
        return false;
    socket.write(message);
    if (!socket.waitForBytesWritten(answerWaitMs))
        return false;
    // Waits up to 3 s for each arrival until the acknowledgement byte is there; a primary that
    // closes without sending it ends the wait as a failure.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(answerWaitMs))
            return false;
    }
    return socket.read(1) == QByteArray(1, accepted);
}

void SingleInstance::onConnection() {
    // One newConnection signal can stand for several pending sockets, so all of them are drained.
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        if (!sameUser(*socket)) {
            qCWarning(lcInstance, "a connection from another user was refused");
            socket->deleteLater();
            continue;
        }
        // A caller that sends nothing useful is dropped after a while instead of kept open.
        QTimer::singleShot(answerWaitMs, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Data can arrive in pieces, so the handler returns until the whole frame is buffered,
            // peeking so nothing is consumed early. A 10-byte body waits for 14 bytes.
            if (socket->bytesAvailable() < 4)
                return;
            quint32 size = 0;
            QDataStream(socket->peek(4)) >> size;
            // The length is checked before waiting for the body, so a huge claimed size is refused
            // at once instead of being buffered.
            if (size > maxMessageBytes) {
                qCWarning(lcInstance, "a second launch sent %u bytes; refused", size);
                socket->abort();
                return;
            }
            if (socket->bytesAvailable() < 4 + qint64(size))
                return;
            socket->read(4);
            const QJsonDocument doc = QJsonDocument::fromJson(socket->read(size));
            const QJsonArray list = doc.array();
            QStringList arguments;
            // An empty array is a valid, empty command line. A non-array, including unparsable
            // JSON, or any non-string element refuses the whole message.
            bool valid = doc.isArray();
            for (const auto &value : list) {
                valid = valid && value.isString();
                arguments << value.toString();
            }
            if (!valid) {
                qCWarning(lcInstance, "a second launch sent no command line; refused");
                socket->abort();
                return;
            }
            // The acknowledgement is flushed before disconnecting so the second launch can read
            // it; the signal comes last, once the socket is finished with.
            socket->write(QByteArray(1, accepted));
            socket->flush();
            socket->disconnectFromServer();
            emit argumentsReceived(arguments);
        });
    }
}
