/*
 * Reads the account's bill pages and its traffic record. Both calls are GET requests through
 * Api::invokeRequest, and a refused or failed answer becomes std::nullopt. list asks for pageSize
 * entries from offset and hands the answer to ListPageReader. readFlowRecord copies the hint text
 * and keeps only the days, and each day's "top_list" entries, that are objects. Each kept day's
 * "top_list" is rewritten with the filtered list.
 */
#include "api/BillCalls.h"

#include "api/Api.h"
#include "common/Tools.h"

namespace BillCalls {

// The limit is always pageSize (20), so the next page starts at offset + 20.
QCoro::Task<std::optional<ListPage>> list(Api &api, int offset) {
    RequestOptions options;
    options.params = QVariantMap{{QStringLiteral("offset"), offset}, {QStringLiteral("limit"), pageSize}};
    const QVariantMap result =
        co_await api.invokeRequest(QStringLiteral("GET"), QStringLiteral("/user/bill/list"), options);
    if (!Api::isResponseOk(result))
        co_return std::nullopt;
    co_return ListPageReader::read(result);
}

FlowRecord readFlowRecord(const QVariantMap &result) {
    FlowRecord out;
    out.hintText = Tools::getStringValue(result, {QStringLiteral("data"), QStringLiteral("hint_text")});
    const QVariant days = Tools::getValue(result, {QStringLiteral("data"), QStringLiteral("daily_data")});
    // A missing or non-list "daily_data" converts to an empty list, giving no days.
    for (const QVariant &d : days.toList()) {
        if (d.typeId() != QMetaType::QVariantMap)
            continue;
        QVariantMap day = d.toMap();
        QVariantList records;
        for (const QVariant &r : day.value(QStringLiteral("top_list")).toList())
            if (r.typeId() == QMetaType::QVariantMap)
                records << r;
        // The filtered list replaces the original, so a missing "top_list" becomes an empty one.
        day.insert(QStringLiteral("top_list"), records);
        out.days << day;
    }
    return out;
}

QCoro::Task<std::optional<FlowRecord>> flowRecord(Api &api) {
    const QVariantMap result = co_await api.invokeRequest(QStringLiteral("GET"),
                                                          QStringLiteral("/user/flow/get-overall-record"), {});
    if (!Api::isResponseOk(result))
        co_return std::nullopt;
    co_return readFlowRecord(result);
}

} // namespace BillCalls
