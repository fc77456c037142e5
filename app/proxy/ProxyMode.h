#pragma once

#include <QString>
#include <QVariant>

/// The proxy modes the client offers and the host understands, carried as an int in the local
/// data ("selectedProxyMode") and in the start request.
class ProxyMode {
public:
    static constexpr int smart = 1;
    static constexpr int foreignIp = 2; // named only: no page or menu offers it
    static constexpr int global = 3;
    static constexpr int manual = 4;
    static constexpr int defaultMode = smart;

    /// The mode's display name. A null mode counts as smart; a mode without a name falls back to
    /// the smart mode's name too.
    static QString parseName(const QVariant &mode);
    static QString parseName(int mode) { return parseName(QVariant(mode)); }
};
