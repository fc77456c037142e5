#pragma once

#include "api/ListPage.h"

#include <QCoro/QCoroTask>
#include <QVariantList>
#include <optional>

class Api;

/// The service's records of the account: rights (bills) and traffic.
namespace BillCalls {

inline constexpr int pageSize = 20;
/// GET "/user/bill/list" from `offset`; none when refused or not a list page.
QCoro::Task<std::optional<ListPage>> list(Api &api, int offset);

/// The traffic record: the notice and the days, each day a map with "date_text", "total_GB" and
/// "top_list". Days and records that are not objects are left out.
struct FlowRecord {
    QString hintText;
    QVariantList days;
};
/// GET "/user/flow/get-overall-record"; none when refused.
QCoro::Task<std::optional<FlowRecord>> flowRecord(Api &api);
/// The record inside an accepted answer (a null or missing "daily_data" is no day).
FlowRecord readFlowRecord(const QVariantMap &result);

} // namespace BillCalls
