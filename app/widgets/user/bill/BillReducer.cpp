/*
 * Gives each bill a key made from its content, and reduces loaded pages into the bill summary.
 * Rows are still merged by the paged-list component; this reducer only decides whether a page's
 * summary replaces the shown one. It also keeps the session copy current.
 */
#include "BillReducer.h"

#include "common/Tools.h"

#include <QJsonDocument>
#include <QJsonObject>

QString BillItem::key() const {
    // A map's members come in key order, so the same row always gives the same text.
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(row)).toJson(QJsonDocument::Compact));
}

namespace BillReducer {

BillListState pageLoaded(const BillListState &s, const PageLoad &load) {
    // A load with no page, or one started under an earlier generation (a reload began since),
    // changes nothing.
    if (!load.page || load.generation != s.list.generation)
        return s;
    const QVariant summary = load.page->data.value(QStringLiteral("summary"));
    // The summary must be a map that flags itself as new; a later page that repeats or omits it
    // leaves the first summary in place.
    if (summary.typeId() != QMetaType::QVariantMap ||
        !Tools::getBoolValue(summary.toMap(), {QStringLiteral("data_is_new")}))
        return s;
    BillListState n = s;
    n.summary = summary.toMap();
    return n;
}

} // namespace BillReducer

Reducer<BillListState> buildBillReducer() {
    return Reducer<BillListState>()
        .followSession(&BillListState::session)
        .on(PagedListAction::firstPageLoaded, &BillReducer::pageLoaded)
        .on(PagedListAction::morePageLoaded, &BillReducer::pageLoaded);
}
