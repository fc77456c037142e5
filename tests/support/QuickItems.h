#pragma once

#include <QList>
#include <functional>

class QQuickItem;
class QQuickWindow;

/// Finding and pressing items of a loaded Qt Quick scene, as the screen tests do.
namespace QuickItems {

using Match = std::function<bool(QQuickItem *)>;

/// The first item under `root` (itself included, depth first) that matches; null when none.
QQuickItem *find(QQuickItem *root, const Match &match);
/// Every item under `root` (itself included, depth first) that matches.
QList<QQuickItem *> findAll(QQuickItem *root, const Match &match);
/// A user's click: pressed and released on the item's point at (fx, fy) of its size.
void click(QQuickWindow &window, QQuickItem *item, double fx = 0.5, double fy = 0.5);
/// Scrolls the nearest flickable around `item` so that the item stands in its middle when it lies
/// outside the visible part; false when nothing had to move.
bool reveal(QQuickItem *item);

} // namespace QuickItems
