#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What every fuzz target shares: quiet logging (a log line per input would be most of the work)
// and a loud stop when a property of the code under test does not hold.

namespace fuzz {

inline void quietMessages() {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "qFatal: %s\n", qPrintable(message));
            std::abort();
        }
    });
}

/// A broken property is a finding like a crash: print it and abort, so libFuzzer saves the input.
[[noreturn]] inline void broken(const char *what, const QString &detail = {}) {
    std::fprintf(stderr, "property broken: %s %s\n", what, qPrintable(detail.left(400)));
    std::abort();
}

inline void check(bool holds, const char *what, const QString &detail = {}) {
    if (!holds)
        broken(what, detail);
}

inline QByteArray bytes(const uint8_t *data, size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

/// A file in a folder of this run, memory-backed where /dev/shm exists, so file work stays cheap.
inline QString scratchFile(const QString &name) {
    static QTemporaryDir dir(QFileInfo::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm/pomarel-fuzz-XXXXXX")
                                                                           : QString());
    return dir.filePath(name);
}

/// Splits the input at the first occurrence of `separator`: the part before and the rest.
inline std::pair<QByteArray, QByteArray> splitAt(const QByteArray &input, char separator) {
    const qsizetype at = input.indexOf(separator);
    if (at < 0)
        return {input, {}};
    return {input.left(at), input.mid(at + 1)};
}

} // namespace fuzz

#define POMAREL_FUZZ_INIT                                                                                              \
    extern "C" int LLVMFuzzerInitialize(int *, char ***) {                                                             \
        fuzz::quietMessages();                                                                                         \
        return 0;                                                                                                      \
    }
