#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

/// Turns the polite end requests of the system (SIGTERM at logout or from a service manager,
/// SIGINT from a terminal, SIGHUP when the terminal goes) into the program's own way out, so the
/// proxy core is stopped and the system proxy handed back before the process ends. A second
/// request, or the way out taking longer than `graceMs`, ends the process at once. Unix only; a
/// no-op elsewhere.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    static constexpr int graceMs = 8000;

    /// Installs the handlers; `leave` runs on the GUI thread at the first request.
    explicit TerminationSignals(std::function<void()> leave, QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void requested(int signalNumber);

private:
    void onReadable();

    std::function<void()> m_leave;
    QSocketNotifier *m_notifier = nullptr;
    int m_count = 0;
};
