#pragma once

#include <QString>
#include <QUrl>
#include <atomic>

/// Whether traffic really passes through the node the core was started with. The core listens on a
/// probe port of its own that always routes to the node (whatever the mode's rules say about the
/// target); a request to `target` goes out through it. The core answers a SOCKS connect before it
/// has reached the node, so only an answer from the target counts:
/// - https: a TLS handshake whose certificate verifies for the target's name;
/// - http: a status line. "400" does not count: a Trojan node that refuses the password hands the
///   stream to its own web server, which answers the password line with a bad request.
struct NodeProbeOutcome {
    bool reached = false;
    QString detail; // for the log: what was seen
};

/// An http(s) address with a host, the only targets a probe takes.
bool isProbeTarget(const QUrl &target);

/// Blocks the calling thread for at most `timeoutMs` (no event loop needed). Once `*ending` is
/// true (the program ends) it gives up within one short step of its wait for the answer.
NodeProbeOutcome probeThroughNode(quint16 probePort, const QUrl &target, int timeoutMs,
                                  const std::atomic<bool> *ending = nullptr);
