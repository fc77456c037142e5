// Reading the service's global data text into the records the pages read (a QVariantMap tree):
// the client's own reader (app/common/Json) against simdjson (Debian's libsimdjson, its DOM parser
// followed by the same conversion to Qt's records, keys shared as ours shares them) and against
// Qt's own QJsonDocument. range 1 says where each starts: 0 from the text as the client holds it (a
// QString; simdjson and Qt read UTF-8, so converting the text is part of their figure), 1 from the
// UTF-8 bytes as they arrive (our reader reads UTF-16, so converting is part of ours). The counter
// `nodes` is the proof that each read produced the whole tree.
#include "PublishedNodes.h"
#include "common/Json.h"

#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <unordered_map>

namespace {

qsizetype nodesIn(const QVariantMap &body) {
    qsizetype n = 0;
    for (const QVariant &g : body.value("data").toMap().value("node_group_list").toList())
        n += g.toMap().value("node_list").toList().size();
    return n;
}

class SimdReader {
public:
    QVariant value(simdjson::dom::element e) {
        using simdjson::dom::element_type;
        switch (e.type()) {
        case element_type::OBJECT: {
            QVariantMap map;
            for (auto field : simdjson::dom::object(e))
                map.insert(key(field.key), value(field.value));
            return map;
        }
        case element_type::ARRAY: {
            QVariantList list;
            for (simdjson::dom::element item : simdjson::dom::array(e))
                list.append(value(item));
            return list;
        }
        case element_type::STRING: {
            const std::string_view s = e.get_string().value_unsafe();
            return QString::fromUtf8(s.data(), qsizetype(s.size()));
        }
        case element_type::INT64:
            return qint64(e.get_int64().value_unsafe());
        case element_type::UINT64:
            return double(e.get_uint64().value_unsafe());
        case element_type::DOUBLE:
            return e.get_double().value_unsafe();
        case element_type::BOOL:
            return e.get_bool().value_unsafe();
        case element_type::NULL_VALUE:
            return QVariant::fromValue(nullptr);
        }
        return {};
    }

private:
    // Keys repeat in every record: one shared copy each, as the client's reader does.
    QString key(std::string_view k) {
        auto it = m_keys.find(k);
        if (it == m_keys.end())
            it = m_keys.emplace(std::string(k), QString::fromUtf8(k.data(), qsizetype(k.size()))).first;
        return it->second;
    }
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_keys;
};

/// A round's text: `nodes` published nodes (range 0), read from the text or its bytes (range 1).
struct Text {
    explicit Text(const benchmark::State &state)
        : raw(publishedBody(int(state.range(0))))
        , bytes(raw.toUtf8())
        , fromBytes(state.range(1) == 1) {}
    /// The proof (nodes in the last tree read, -1 when it failed) and the text's size.
    void report(benchmark::State &state, qsizetype nodes) const {
        state.counters["nodes"] = double(nodes);
        state.counters["text_kB"] = double(raw.size()) / 1024.0;
    }
    QString raw;
    QByteArray bytes;
    bool fromBytes;
};

void BM_ReadOurs(benchmark::State &state) {
    const Text text(state);
    qsizetype nodes = 0;
    for (auto _ : state) {
        const std::optional<QVariantMap> body =
            Json::parseObject(text.fromBytes ? QString::fromUtf8(text.bytes) : text.raw);
        nodes = body ? nodesIn(*body) : -1;
    }
    text.report(state, nodes);
}

void BM_ReadSimdjson(benchmark::State &state) {
    const Text text(state);
    simdjson::dom::parser parser;
    qsizetype nodes = 0;
    for (auto _ : state) {
        const QByteArray utf8 = text.fromBytes ? text.bytes : text.raw.toUtf8();
        simdjson::dom::element root;
        if (parser.parse(utf8.constData(), size_t(utf8.size()), true).get(root) != simdjson::SUCCESS ||
            !root.is_object()) {
            nodes = -1;
            continue;
        }
        SimdReader reader;
        nodes = nodesIn(reader.value(root).toMap());
    }
    text.report(state, nodes);
}

void BM_ReadQJsonDocument(benchmark::State &state) {
    const Text text(state);
    qsizetype nodes = 0;
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(text.fromBytes ? text.bytes : text.raw.toUtf8());
        nodes = doc.isObject() ? nodesIn(doc.toVariant().toMap()) : -1;
    }
    text.report(state, nodes);
}

} // namespace

#define READ_ARGS ArgsProduct({{500, 5000}, {0, 1}})->ArgNames({"nodes", "bytes"})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ReadOurs)->READ_ARGS;
BENCHMARK(BM_ReadSimdjson)->READ_ARGS;
BENCHMARK(BM_ReadQJsonDocument)->READ_ARGS;
