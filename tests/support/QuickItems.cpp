/*
 * Finds items in a Qt Quick tree by depth-first search, root before children. Also clicks a point
 * of an item and scrolls the nearest enclosing flickable to bring an item into view.
 */
#include "support/QuickItems.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace QuickItems {

QQuickItem *find(QQuickItem *root, const Match &match) {
    if (!root)
        return nullptr;
    if (match(root))
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = find(child, match))
            return found;
    return nullptr;
}

QList<QQuickItem *> findAll(QQuickItem *root, const Match &match) {
    QList<QQuickItem *> found;
    if (!root)
        return found;
    if (match(root))
        found << root;
    for (QQuickItem *child : root->childItems())
        found << findAll(child, match);
    return found;
}

void click(QQuickWindow &window, QQuickItem *item, double fx, double fy) {
    // fx and fy are fractions of the size: 0.5, 0.5 on a 100×40 item is local 50,20, mapped to the
    // scene and rounded to whole pixels.
    const QPointF at = item->mapToScene(QPointF(item->width() * fx, item->height() * fy));
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
}

bool reveal(QQuickItem *item) {
    QQuickItem *flickable = item ? item->parentItem() : nullptr;
    // Ancestors are matched by class name, so any flickable-derived type qualifies.
    while (flickable && !flickable->inherits("QQuickFlickable"))
        flickable = flickable->parentItem();
    if (!flickable)
        return false;
    const qreal top = item->mapToItem(flickable, QPointF(0, 0)).y();
    // Already wholly within the flickable's height, so nothing moves.
    if (top >= 0 && top + item->height() <= flickable->height())
        return false;
    // Puts the item's top at mid-height: top 900 in a 600-high view raises contentY by 600,
    // leaving the top at 300.
    flickable->setProperty("contentY", flickable->property("contentY").toReal() + top - flickable->height() / 2);
    return true;
}

} // namespace QuickItems
