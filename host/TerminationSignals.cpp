/*
 * Carries a termination signal from its handler to the event loop through a process-wide socket
 * pair. The handler writes the signal number as one byte to one end, and a notifier on the other
 * end runs onReadable on the GUI thread. onReadable runs the leave callback once and arms a grace
 * timer. Only the instance that creates the pair installs handlers; its destructor restores
 * default handling and closes the pair.
 */
#include "host/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The handler may only write to a descriptor: the rest happens on the event loop.
int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int number) {
    // A signal number fits in one byte, and a one-byte write is all the handler does.
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
}
} // namespace

TerminationSignals::TerminationSignals(std::function<void()> leave, QObject *parent)
    : QObject(parent)
    , m_leave(std::move(leave)) {
    // If another instance already holds the pair, this one stays bare: it has no notifier,
    // installs no handlers, and its destructor leaves the shared pair open.
    if (g_pipe[0] != -1 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        qWarning("termination signals: no descriptor pair; a signal ends the process at once");
        return;
    }
    ::fcntl(g_pipe[0], F_SETFL, ::fcntl(g_pipe[0], F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::onReadable);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls that the signal interrupts resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (!m_notifier)
        return;
    for (int number : kSignals)
        ::signal(number, SIG_DFL);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignals::onReadable() {
    unsigned char byte = 0;
    // Each wake-up reads one byte; any further queued signals wake the notifier again.
    if (::read(g_pipe[1], &byte, 1) != 1)
        return;
    emit requested(byte);
    // A second request, even one arriving inside the grace period, ends the program at once with
    // status 1.
    if (++m_count > 1) {
        qWarning("termination signal %d again: ending now", int(byte));
        QCoreApplication::exit(1);
        return;
    }
    qInfo("termination signal %d: stopping the proxy, then ending", int(byte));
    // The timer is armed before leave runs, so a leave that never reaches exit is still cut off
    // after graceMs.
    QTimer::singleShot(graceMs, this, [] {
        qWarning("the way out took too long: ending now");
        QCoreApplication::exit(1);
    });
    if (m_leave)
        m_leave();
    else
        QCoreApplication::exit(0);
}

#else

// Without Unix signals the object only keeps the callback and never calls it.
TerminationSignals::TerminationSignals(std::function<void()> leave, QObject *parent)
    : QObject(parent)
    , m_leave(std::move(leave)) {}
TerminationSignals::~TerminationSignals() = default;
void TerminationSignals::onReadable() {}

#endif
