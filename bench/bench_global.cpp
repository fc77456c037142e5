// Applying a global data body: parse the raw text, copy its sections into Global (the selected node
// walk included) and save the local data, for node lists of growing size, with the preferences in
// memory and in the host's own file store (what the program really writes).
#include "PublishedNodes.h"
#include "common/Env.h"
#include "data/Global.h"
#include "host/FilePreferences.h"
#include "platform/Preferences.h"
#include "session/Session.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

class MemoryPreferences : public Preferences {
public:
    std::optional<QString> getString(const QString &key) const override {
        auto it = values.constFind(key);
        return it == values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    bool setString(const QString &key, const QString &value) override {
        values.insert(key, value);
        return true;
    }
    bool remove(const QString &key) override { return values.remove(key) > 0; }
    bool clear() override {
        values.clear();
        return true;
    }
    QHash<QString, QString> values;
};

enum class Store { memory, file };

struct Fixture {
    explicit Fixture(int nodes, Store store = Store::memory)
        : raw(publishedBody(nodes)) {
        if (store == Store::file) {
            files = std::make_unique<FilePreferences>(dir.filePath("prefs.json"));
            env.platform.preferences = files.get();
        } else {
            env.platform.preferences = &prefs;
        }
        env.session = &session;
        global = std::make_unique<Global>(env);
        // A selected node in the middle of the list: the walk visits every node.
        global->setLocal("selectedNode", QVariantMap{{"node_id", nodes / 2 + 1}});
    }
    /// Nodes that reached Global: proof the body was applied, not rejected.
    qsizetype nodesLoaded() const {
        qsizetype n = 0;
        for (const QVariant &group : global->nodeGroupList())
            n += group.toMap().value("node_list").toList().size();
        return n;
    }
    /// Size of the preference file on disk, 0 for the store in memory.
    double fileKb() const { return files ? double(QFileInfo(files->path()).size()) / 1024.0 : 0.0; }
    QTemporaryDir dir;
    MemoryPreferences prefs;
    std::unique_ptr<FilePreferences> files;
    Session session;
    Env env;
    std::unique_ptr<Global> global;
    QString raw;
};

// The whole path a fetched body takes: parse, load, save (updateData). range 1: 0 = preferences in
// memory, 1 = the host's file store. Every round applies a body whose text differs from the last
// one (two texts by turns), so the file store really writes the body each time: file_kB is the
// preference file, body_kB the body's own file, body_writes the rounds that found a new body file.
void BM_GlobalApplyBody(benchmark::State &state) {
    Fixture f(static_cast<int>(state.range(0)), state.range(1) == 1 ? Store::file : Store::memory);
    const QString other =
        QString(f.raw).replace(QStringLiteral("\"message\":\"\""), QStringLiteral("\"message\":\" \""));
    const QString bodyFile = f.files ? f.files->ownFilePath(QStringLiteral("globalBody")) : QString();
    bool turn = false;
    qint64 writes = 0;
    QDateTime last;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.global->updateData((turn = !turn) ? f.raw : other));
        // The store writes the body's file on its own thread: the round lasts until it is on disk.
        if (f.files)
            f.files->flush();
        state.PauseTiming();
        const QDateTime now = bodyFile.isEmpty()
                                  ? QDateTime()
                                  : QFileInfo(bodyFile).fileTime(QFileDevice::FileMetadataChangeTime);
        writes += now.isValid() && now != last;
        last = now;
        state.ResumeTiming();
    }
    state.counters["raw_kB"] = double(f.raw.size()) / 1024.0;
    state.counters["file_kB"] = f.fileKb();
    state.counters["body_kB"] = bodyFile.isEmpty() ? 0.0 : double(QFileInfo(bodyFile).size()) / 1024.0;
    state.counters["body_writes"] = double(writes);
    state.counters["rounds"] = double(state.iterations());
    state.counters["nodes_loaded"] = double(f.nodesLoaded());
}

void BM_GlobalGetApiBodyByRaw(benchmark::State &state) {
    Fixture f(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Global::getApiBodyByRaw(f.raw));
}

void BM_GlobalLoadGlobalData(benchmark::State &state) {
    Fixture f(static_cast<int>(state.range(0)));
    const QVariantMap body = *Global::getApiBodyByRaw(f.raw);
    for (auto _ : state)
        f.global->loadGlobalData(body);
}

void BM_GlobalSave(benchmark::State &state) {
    Fixture f(static_cast<int>(state.range(0)));
    f.global->updateData(f.raw);
    for (auto _ : state)
        benchmark::DoNotOptimize(f.global->save());
}

} // namespace

BENCHMARK(BM_GlobalApplyBody)
    ->ArgsProduct({{10, 100, 1000, 5000}, {0, 1}})
    ->ArgNames({"nodes", "file"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalGetApiBodyByRaw)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalLoadGlobalData)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalSave)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
