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
    const QPointF at = item->mapToScene(QPointF(item->width() * fx, item->height() * fy));
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
}

} // namespace QuickItems
