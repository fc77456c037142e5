#include "api/ListPage.h"

#include "common/Tools.h"

namespace ListPageReader {

std::optional<ListPage> read(const QVariantMap &result) {
    const QVariant data = result.value(QStringLiteral("data"));
    if (data.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    ListPage page;
    page.data = data.toMap();
    const QVariant total = page.data.value(QStringLiteral("total"));
    const QVariant rows = page.data.value(QStringLiteral("rows"));
    // A total sent as text or as a fraction is not a count this list can trust.
    if (!Tools::isNumber(total) || total.toDouble() != double(total.toLongLong()) || total.toLongLong() < 0 ||
        rows.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    page.total = total.toLongLong();
    const QVariantList list = rows.toList();
    page.served = int(list.size());
    for (const QVariant &row : list)
        if (row.typeId() == QMetaType::QVariantMap)
            page.rows << row.toMap();
    return page;
}

} // namespace ListPageReader
