#pragma once

#include <QList>
#include <QVariantMap>

/// The row maps a list shows, rebuilt only for rows that changed, so the row model compares
/// shared maps and a new page costs its own rows only.
namespace RowCache {
/// Brings `shown` and `maps` up to `items`; false when nothing changed.
template <class Row, class MakeMap>
bool update(const QList<Row> &items, QList<Row> &shown, QList<QVariantMap> &maps, MakeMap makeMap) {
    bool changed = items.size() < shown.size();
    if (changed) {
        shown.resize(items.size());
        maps.resize(items.size());
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i < shown.size()) {
            if (shown[i] == items[i])
                continue;
            shown[i] = items[i];
            maps[i] = makeMap(items[i]);
        } else {
            shown << items[i];
            maps << makeMap(items[i]);
        }
        changed = true;
    }
    return changed;
}
} // namespace RowCache
