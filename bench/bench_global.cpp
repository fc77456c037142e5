// Applying a global data body: parse the raw text, copy its sections into Global (the selected node
// walk included) and save the local data, for node lists of growing size.
#include "data/Global.h"
#include "common/Env.h"
#include "platform/Preferences.h"
#include "session/Session.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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

QString makeBody(int nodes) {
    QJsonArray groups;
    const int perGroup = 50;
    for (int g = 0; g * perGroup < nodes; ++g) {
        QJsonArray list;
        for (int i = g * perGroup; i < std::min(nodes, (g + 1) * perGroup); ++i)
            list.append(QJsonObject{{"node_id", i + 1},
                                    {"name", QStringLiteral("香港 %1 号").arg(i + 1)},
                                    {"server_ip", QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256)},
                                    {"server_port", 443},
                                    {"password", QStringLiteral("p%1-8f2c1d9e7a6b5c4d").arg(i)},
                                    {"ssl_sni", QStringLiteral("n%1.example.net").arg(i)},
                                    {"connect_status", "NORMAL"},
                                    {"load_percent", i % 100},
                                    {"flow_calc_rate", 1.0},
                                    {"tag_text", "推荐"},
                                    {"is_collected", i % 7 == 0}});
        groups.append(QJsonObject{
            {"group_id", g + 1}, {"name", QStringLiteral("分组 %1").arg(g + 1)}, {"node_list", list}});
    }
    const QJsonObject data{
        {"user_data", QJsonObject{{"token", "t0ken"},
                                  {"user_id", 10001},
                                  {"email", "a@example.com"},
                                  {"count_unread_message", 2},
                                  {"vip_time_seconds", 86400}}},
        {"ui_visible_data", QJsonObject{{"global_check_in", true}, {"mine_entry_message", true}}},
        {"page_link_data", QJsonObject{{"api_alt", "https://alt.example"}, {"cs", "https://cs.example"}}},
        {"app_image_text_data", QJsonObject{{"server_time", "2026-12-16 10:00:00"}}},
        {"enum_data", QJsonObject{{"feedback_type", QJsonArray{"连接问题", "其他"}}}},
        {"node_group_list", groups},
        {"product_group_list", QJsonArray{QJsonObject{{"name", "VIP"}}}},
        {"faq_group_list", QJsonArray{QJsonObject{{"name", "常见问题"}}}},
        {"unread_message_data", QJsonObject{{"title", "公告"}}},
    };
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"code", 0}, {"message", ""}, {"data", data}})
                                 .toJson(QJsonDocument::Compact));
}

struct Fixture {
    explicit Fixture(int nodes)
        : raw(makeBody(nodes)) {
        env.platform.preferences = &prefs;
        env.session = &session;
        global = std::make_unique<Global>(env);
        // A selected node in the middle of the list: the walk visits every node.
        global->setLocal("selectedNode", QVariantMap{{"node_id", nodes / 2 + 1}});
    }
    MemoryPreferences prefs;
    Session session;
    Env env;
    std::unique_ptr<Global> global;
    QString raw;
};

// The whole path a fetched body takes: parse, load, save (updateData).
void BM_GlobalApplyBody(benchmark::State &state) {
    Fixture f(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.global->updateData(f.raw));
    state.counters["raw_kB"] = double(f.raw.size()) / 1024.0;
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

BENCHMARK(BM_GlobalApplyBody)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalGetApiBodyByRaw)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalLoadGlobalData)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalSave)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
