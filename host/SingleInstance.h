#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>

/// One running program per data folder. The first launch takes the folder's lock file and listens
/// on a local socket named after the folder; a later launch for the same folder finds the lock
/// held, hands its command line over the socket and ends. A lock left by a killed program is
/// stale (its process is gone) and is taken over. Only processes of the same user are heard.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        primary,    ///< this process runs the program for the folder
        handedOver, ///< the running program took the command line; this one ends
        failed,     ///< neither: see error()
    };
    static constexpr qsizetype maxMessageBytes = 64 * 1024;

    explicit SingleInstance(QString dataDir, QObject *parent = nullptr);
    ~SingleInstance() override;

    /// Takes the lock or hands `arguments` to its holder, trying for up to `timeoutMs` while the
    /// holder is still starting.
    Role claim(const QStringList &arguments, int timeoutMs = 10000);
    QString error() const { return m_error; }
    /// What the user reads when the claim failed: which folder, and what to do.
    QString userMessage() const { return m_userMessage; }
    /// The socket a folder's program listens on (in XDG_RUNTIME_DIR, else the temporary folder).
    static QString socketPath(const QString &dataDir);

signals:
    /// A later launch's command line (without the program name), on the GUI thread.
    void argumentsReceived(const QStringList &arguments);

private:
    bool handOver(const QStringList &arguments);
    void onConnection();

    QString m_dataDir;
    QString m_socketPath;
    QLockFile m_lock;
    QLocalServer m_server;
    QString m_error;
    QString m_userMessage;
};
