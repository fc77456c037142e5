// tarvix-demo-node: a Trojan node on loopback for the demo. Prints the node's address, port,
// password, TLS name and the CA file to trust (SSL_CERT_FILE), then runs until stopped.
//
//   tarvix-demo-node [--dir DIR] [--port PORT] [--password TEXT]
#include "host/testing/TrojanNode.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalPipe[2];
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption dirOption("dir", "Folder for the CA, certificate and logs.", "dir");
    QCommandLineOption portOption("port", "Port of the node (default: a free one).", "port", "0");
    QCommandLineOption passwordOption("password", "The node's password.", "text", "demo-password");
    parser.addOptions({dirOption, portOption, passwordOption});
    parser.process(app);

    const QString dir = parser.isSet(dirOption)
                            ? parser.value(dirOption)
                            : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/tarvix-demo-node";
    QDir().mkpath(dir);
    TrojanNode node(QDir(dir).absolutePath(), parser.value(passwordOption));
    QString error;
    if (!node.start(&error, quint16(parser.value(portOption).toUInt()))) {
        std::fprintf(stderr, "tarvix-demo-node: %s\n", qPrintable(error));
        return 1;
    }
    // SSL_CERT_FILE replaces the trust store of whoever reads it: the bundle keeps the system's
    // authorities next to the demo CA, so only the demo node is added.
    const QString bundle = QDir(dir).absoluteFilePath("trust-bundle.pem");
    QFile system("/etc/ssl/certs/ca-certificates.crt");
    QFile ca(node.caFile());
    QFile out(bundle);
    if (ca.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (system.open(QIODevice::ReadOnly))
            out.write(system.readAll() + "\n");
        out.write(ca.readAll());
        out.close();
    }
    std::printf("address=127.0.0.1\nport=%u\npassword=%s\nsni=%s\nca_file=%s\ntrust_bundle=%s\norigin_port=%u\n",
                node.port(), qPrintable(node.password()), qPrintable(node.sni()), qPrintable(node.caFile()),
                qPrintable(bundle), node.originPort());
    std::fflush(stdout);

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return 1;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    const int status = app.exec();
    node.stop();
    return status;
}
