// pomarel-devserver: the reference service as a program, for demos and manual testing.

#include "DevServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <csignal>
#include <cstdio>
#include <pthread.h>

// Parses the options into DevServerOptions, starts the server, then blocks until SIGTERM or SIGINT
// arrives and stops it. Exit code 2 means bad arguments, 1 a server that did not start, and 0 a
// stop on a signal.
int main(int argc, char **argv) {
    // Termination stopSignals are taken by sigwait below; block them before any worker thread exists.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Threads made later inherit this mask, so neither signal interrupts any thread; each stays
    // pending until the sigwait call takes it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pomarel-devserver"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local reference service for the Pomarel client."));
    parser.addHelpOption();
    const QCommandLineOption host(QStringLiteral("host"),
                                  QStringLiteral("Address to bind (default 127.0.0.1)."),
                                  QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    // The default "0" passes the range check below, while the node port must be at least 1.
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port (0: any free port)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    // Certificate and key have no default, so value() gives an empty string when they are not set.
    const QCommandLineOption cert(QStringLiteral("tls-cert"), QStringLiteral("PEM certificate: serve HTTPS."),
                                  QStringLiteral("file"));
    const QCommandLineOption key(QStringLiteral("tls-key"), QStringLiteral("PEM private key for --tls-cert."),
                                 QStringLiteral("file"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed fixture (default: built in)."),
                                  QStringLiteral("file"));
    const QCommandLineOption nodeHost(QStringLiteral("node-host"),
                                      QStringLiteral("Address of the demo node."), QStringLiteral("host"),
                                      QStringLiteral("127.0.0.1"));
    const QCommandLineOption nodePort(QStringLiteral("node-port"), QStringLiteral("Port of the demo node."),
                                      QStringLiteral("port"), QStringLiteral("443"));
    const QCommandLineOption nodePassword(QStringLiteral("node-password"),
                                          QStringLiteral("Trojan password of the demo node."),
                                          QStringLiteral("text"));
    // When given, the file's content replaces any --node-password value.
    const QCommandLineOption nodePasswordFile(
        QStringLiteral("node-password-file"),
        QStringLiteral("File holding the demo node's password (keeps it out of "
                       "the process list)."),
        QStringLiteral("file"));
    const QCommandLineOption nodeSni(QStringLiteral("node-sni"),
                                     QStringLiteral("TLS server name of the demo node."),
                                     QStringLiteral("name"));
    const QCommandLineOption cloudUrl(QStringLiteral("cloud-url"),
                                      QStringLiteral("cloud_url of the endpoint list."),
                                      QStringLiteral("url"));
    const QCommandLineOption apiUrl1(QStringLiteral("api-url1"),
                                     QStringLiteral("api_url1 of the endpoint list."), QStringLiteral("url"));
    const QCommandLineOption apiUrl2(QStringLiteral("api-url2"),
                                     QStringLiteral("api_url2 of the endpoint list."), QStringLiteral("url"));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("Do not log every request."));
    parser.addOptions({host, port, cert, key, seed, nodeHost, nodePort, nodePassword, nodePasswordFile,
                       nodeSni, cloudUrl, apiUrl1, apiUrl2, quiet});
    // process() handles --help and unknown options itself by printing and ending the program, so
    // the code below sees only known options.
    parser.process(app);

    DevServerOptions options;
    options.host = parser.value(host);
    bool ok = false;
    // toInt sets ok to false for text that is not a whole number, for example "80x", so such a
    // value also gets exit code 2.
    options.port = parser.value(port).toInt(&ok);
    if (!ok || options.port < 0 || options.port > 65535) {
        std::fprintf(stderr, "pomarel-devserver: --port wants 0..65535\n");
        return 2;
    }
    // The same ok is reused; toInt sets it again on this call.
    options.nodePort = parser.value(nodePort).toInt(&ok);
    if (!ok || options.nodePort < 1 || options.nodePort > 65535) {
        std::fprintf(stderr, "pomarel-devserver: --node-port wants 1..65535\n");
        return 2;
    }
    // Only one of the pair given is refused; neither gives a plain server, both together give
    // HTTPS.
    if (parser.isSet(cert) != parser.isSet(key)) {
        std::fprintf(stderr, "pomarel-devserver: --tls-cert and --tls-key go together\n");
        return 2;
    }
    options.tlsCert = parser.value(cert);
    options.tlsKey = parser.value(key);
    options.seedFile = parser.value(seed);
    options.nodeHost = parser.value(nodeHost);
    options.nodePassword = parser.value(nodePassword);
    if (parser.isSet(nodePasswordFile)) {
        QFile file(parser.value(nodePasswordFile));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "pomarel-devserver: cannot read %s\n", qPrintable(file.fileName()));
            return 2;
        }
        // trimmed() drops surrounding whitespace, so a file holding "secret\n" gives "secret"; an
        // empty file gives an empty password.
        options.nodePassword = QString::fromUtf8(file.readAll()).trimmed();
    }
    options.nodeSni = parser.value(nodeSni);
    options.cloudUrl = parser.value(cloudUrl);
    options.apiUrl1 = parser.value(apiUrl1);
    options.apiUrl2 = parser.value(apiUrl2);
    options.logRequests = !parser.isSet(quiet);

    DevServer server(options);
    if (!server.start())
        return 1;
    // Printed only after start() has succeeded.
    std::fprintf(stderr, "[devserver] listening on %s\n", qPrintable(server.baseUrl()));
    std::fflush(stderr);

    // The Qt event loop is never run; the main thread just waits here. received gets the signal's
    // number, 15 for SIGTERM or 2 for SIGINT on Linux.
    int received = 0;
    sigwait(&stopSignals, &received);
    std::fprintf(stderr, "[devserver] signal %d, stopping\n", received);
    // The server is stopped before main returns and app is destroyed.
    server.stop();
    return 0;
}
