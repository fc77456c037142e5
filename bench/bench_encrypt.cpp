/*
 * Times Encrypt::aesEncrypt and aesDecrypt on generated texts of cycling lowercase letters and
 * reports throughput. Decrypt seals its input once, before the timed loop.
 */
#include "common/Encrypt.h"

#include <benchmark/benchmark.h>

// Encrypt and decrypt of request-sized texts (1 KB) and large answers (100 KB).
static QString textOf(qsizetype bytes) {
    QString s;
    s.reserve(bytes);
    for (qsizetype i = 0; i < bytes; ++i)
        s.append(QChar('a' + int(i % 26)));
    return s;
}

static void BM_aesEncrypt(benchmark::State &state) {
    const QString plain = textOf(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Encrypt::aesEncrypt(plain));
    // Throughput counts plaintext characters per round, not the size of the sealed text.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_aesEncrypt)->Arg(1024)->Arg(100 * 1024);

static void BM_aesDecrypt(benchmark::State &state) {
    const QString sealed = Encrypt::aesEncrypt(textOf(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Encrypt::aesDecrypt(sealed));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_aesDecrypt)->Arg(1024)->Arg(100 * 1024);

BENCHMARK_MAIN();
