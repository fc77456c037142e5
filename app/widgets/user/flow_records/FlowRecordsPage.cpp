/*
 * Wires the traffic-record page to an empty state, its reducer and its effect. FlowRecordsLook
 * turns the raw day maps kept in the state into display maps that the store exposes to QML. The
 * store's body chooses between list, loading and empty, and its invokables only dispatch actions.
 */
#include "FlowRecordsPage.h"

#include "FlowRecordsAction.h"
#include "FlowRecordsEffect.h"
#include "FlowRecordsReducer.h"
#include "common/Tools.h"

#include <cmath>

UserFlowRecordsPage::UserFlowRecordsPage(const Env &env, const RouteParams &)
    : Page<FlowRecordsState>(env, FlowRecordsState{}, buildFlowRecordsReducer(), buildFlowRecordsEffect()) {}

namespace FlowRecordsLook {

namespace {
// Non-numbers, NaN and infinities all become 0, so they show as "0.00GB" and are never emphasised.
double amountOf(const QVariant &amount) {
    if (!Tools::isNumber(amount))
        return 0;
    const double v = amount.toDouble();
    return std::isfinite(v) ? v : 0;
}
} // namespace

QString gbText(const QVariant &amount) {
    return QString::number(amountOf(amount), 'f', 2) + QStringLiteral("GB");
}

bool emphasised(const QVariant &amount) {
    return amountOf(amount) >= 1;
}

QVariantList days(const FlowRecordsState &s) {
    QVariantList out;
    for (qsizetype i = 0; i < s.dailyData.size(); ++i) {
        const QVariantMap day = s.dailyData[i].toMap();
        QVariantList records;
        const QVariantList list = day.value(QStringLiteral("top_list")).toList();
        for (const QVariant &r : list) {
            const QVariantMap rec = r.toMap();
            const QVariant amount = rec.value(QStringLiteral("flow_GB"));
            // Every top_list item becomes a record, even one that is not a map, which shows empty
            // texts and "0.00GB"; countText therefore matches the records listed.
            records << QVariantMap{{"time", Tools::getStringValue(rec, {QStringLiteral("date_time")})},
                                   {"amountText", gbText(amount)},
                                   {"amountEmphasised", emphasised(amount)},
                                   {"node", Tools::getStringValue(rec, {QStringLiteral("node_name")})}};
        }
        const QVariant total = day.value(QStringLiteral("total_GB"));
        out << QVariantMap{{"dateText", Tools::getStringValue(day, {QStringLiteral("date_text")})},
                           {"totalText", gbText(total)},
                           {"totalEmphasised", emphasised(total)},
                           {"countText", QStringLiteral("%1条记录").arg(list.size())},
                           {"expanded", i < s.expanded.size() && s.expanded[i]},
                           {"records", records}};
    }
    return out;
}

} // namespace FlowRecordsLook

// Days win over loading: during a reload with days present the list stays on screen, and "loading"
// appears only while there are no days yet.
QString FlowRecordsStore::body() const {
    if (!state().dailyData.isEmpty())
        return QStringLiteral("list");
    return state().isInitRequesting ? QStringLiteral("loading") : QStringLiteral("empty");
}

void FlowRecordsStore::toggle(int index) {
    dispatch(FlowRecordsActionCreator::toggleTitleExpand(index));
}

void FlowRecordsStore::reload() {
    dispatch(FlowRecordsActionCreator::initRequest());
}

void FlowRecordsStore::back() {
    dispatch(FlowRecordsActionCreator::back());
}
