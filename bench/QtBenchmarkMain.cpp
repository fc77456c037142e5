// main() of the Google Benchmark programs that need a Qt application object (event loop, timers,
// QtConcurrent's pool) and nothing else around the runs.
#include <QCoreApplication>
#include <benchmark/benchmark.h>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
