#pragma once

#include "session/Session.h"
#include "widgets/user/shared/PagedList.h"

#include <QVariantMap>

/// One rights record: the service's row as sent.
struct BillItem {
    int index = 0;
    QVariantMap row;
    bool showDetail = false;
    bool isUiLast = false;
    bool operator==(const BillItem &) const = default;

    static BillItem fromRecord(const QVariantMap &record, int index) { return BillItem{.index = index, .row = record}; }
    /// Bills carry no id: a row is named by everything it says, so a page that repeats rows already
    /// shown adds none of them.
    static constexpr bool keyIsContent = true;
    QString key() const;
};

/// The rights records: the paged rows and the summary of the first page.
struct BillListState {
    PagedList<BillItem> list;
    QVariantMap summary;
    SessionData session;
    bool operator==(const BillListState &) const = default;
};
