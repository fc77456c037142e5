/*
 * Builds the bill page and the store its view binds to. The page mounts a PagedList component
 * through a getter/setter pair on BillListState::list. That component is reduced by PagedLoad's
 * reducer, and its loads and merges of pages follow the actions in BillEffect. BillLook turns
 * state into the maps that QML reads. BillStore keeps a RowListModel in step with the list: it
 * rebuilds rows whenever the store reports a change, and only if RowCache sees a difference.
 */
#include "BillPage.h"

#include "BillAction.h"
#include "BillEffect.h"
#include "BillReducer.h"
#include "common/Tools.h"
#include "framework/RowListModel.h"
#include "widgets/user/shared/PagedLoad.h"
#include "widgets/user/shared/RowCache.h"

UserBillListPage::UserBillListPage(const Env &env, const RouteParams &)
    : Page<BillListState>(env, BillListState{}, buildBillReducer(), buildBillEffect()) {
    // The getter hands the component the current list, and the setter returns a copy of the state
    // with only the list replaced, so the summary and session survive every list update.
    addComponent<PagedList<BillItem>>(
        {[](const BillListState &s) { return s.list; },
         [](const BillListState &s, const PagedList<BillItem> &list) {
             BillListState n = s;
             n.list = list;
             return n;
         }},
        PagedLoad::reducer<BillItem>());
}

namespace BillLook {

// Cells come out in the table's fixed order, whatever order the summary map has. A key that is
// absent or has an empty value shows "暂无", so the grid always has five cells.
QVariantList summaryCells(const QVariantMap &summary) {
    const std::pair<const char *, const char *> cells[] = {
        {"签到天数", "text_count_check_in"},         {"邀请人数", "text_count_invite"},
        {"签到获取时长", "text_total_time_check_in"}, {"邀请赠送时长", "text_total_time_invite"},
        {"签到获取流量", "text_total_flow_check_in"},
    };
    QVariantList out;
    for (const auto &[label, key] : cells) {
        // The keys are ASCII, so fromLatin1 is enough for them, while the labels need fromUtf8.
        const QString value = Tools::getStringValue(summary, {QString::fromLatin1(key)});
        out << QVariantMap{{"label", QString::fromUtf8(label)},
                           {"value", value.isEmpty() ? QStringLiteral("暂无") : value}};
    }
    return out;
}

// One model row per item, with exactly the role names BillStore's RowListModel declares. The
// item's index becomes the "key" role as text.
QVariantMap row(const BillItem &item) {
    const QVariantMap &r = item.row;
    // Only a text is shown in the brackets: a list or an object sent there would read as "([])".
    const QVariant changeValue = r.value(QStringLiteral("vip_time_change_text"));
    const QString change = changeValue.typeId() == QMetaType::QString ? changeValue.toString() : QString();
    return {{"key", QString::number(item.index)},
            {"index", item.index},
            {"title", Tools::getStringValue(r, {QStringLiteral("title")})},
            {"changeText", change.isEmpty() ? QString() : QStringLiteral("(") + change + QStringLiteral(")")},
            {"changeGained", Tools::getDoubleValue(r, {QStringLiteral("vip_time_change")}) > 0},
            {"timeText", Tools::getStringValue(r, {QStringLiteral("time_insert_text")})},
            {"description", Tools::getStringValue(r, {QStringLiteral("description")})},
            {"orderText", Tools::getStringValue(r, {QStringLiteral("order_id_text")})},
            {"showDetail", item.showDetail},
            {"isUiLast", item.isUiLast}};
}

} // namespace BillLook

// The model's roles must match the keys BillLook::row produces, and "key" is the role the model
// identifies rows by.
BillStore::BillStore(UserBillListPage *page)
    : StoreOf(page)
    , m_rows(new RowListModel({"key", "index", "title", "changeText", "changeGained", "timeText", "description",
                               "orderText", "showDetail", "isUiLast"},
                              "key", this)) {
    connect(this, &PageStore::changed, this, &BillStore::syncRows);
    // The state exists before any change is emitted, so the model is filled once here as well.
    syncRows();
}

void BillStore::syncRows() {
    // RowCache::update compares the items with m_shown and refreshes m_maps. The model is handed
    // new rows only when it reports a change, which saves resetting the view on changes that leave
    // the list alone, such as a summary update.
    if (RowCache::update(state().list.items, m_shown, m_maps, &BillLook::row))
        m_rows->setRows(m_maps);
}

QString BillStore::body() const {
    return PagedLoad::body(state().list);
}

int BillStore::footerStatus() const {
    return PagedLoad::footerStatus(state().list);
}

QObject *BillStore::rows() const {
    return m_rows;
}

// The index is the one from the row's "index" role, which the PagedList reducer uses to toggle
// that record's detail.
void BillStore::pressRow(int index) {
    dispatch(PagedListActionCreator::toggleDetail(index));
}

void BillStore::reload() {
    dispatch(PagedListActionCreator::initRequest());
}

void BillStore::loadMore() {
    dispatch(PagedListActionCreator::loadMore());
}

void BillStore::openFlowRecords() {
    dispatch(BillListActionCreator::openFlowRecords());
}

void BillStore::back() {
    dispatch(BillListActionCreator::back());
}
