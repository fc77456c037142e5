#pragma once

#include <QList>
#include <QVariantMap>
#include <optional>

/// One page of a paged list as the service answered it (messages, bills), read before it is used.
struct ListPage {
    qint64 total = 0;              // rows the service has for the current filter
    int served = 0;                // rows this answer handed out, usable or not
    QList<QVariantMap> rows;       // the usable rows (objects), in the service's order
    QVariantMap data;              // the whole "data" object, for the fields a page reads on its own
    bool operator==(const ListPage &) const = default;
};

namespace ListPageReader {
/// The page inside an accepted answer; none when "total" is not an integer or "rows" not a list
/// (such an answer changes nothing). Rows that are not objects are counted as served but left out.
std::optional<ListPage> read(const QVariantMap &result);
} // namespace ListPageReader
