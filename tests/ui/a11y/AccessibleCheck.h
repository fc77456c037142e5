#pragma once

#include <QStringList>

class QAccessibleInterface;
class QQuickItem;

/// Finds the controls of a loaded scene that a screen reader could not use.
namespace AccessibleCheck {

/// Every shown, enabled item under `root` that takes a press or typing (a mouse area or tap
/// handler with a handler of its own, a button of the controls, an editable text) but has no
/// accessible role or name, or is hidden from the accessibility tree; one line each, naming the
/// item by its QML file and line.
QStringList nameless(QQuickItem *root);
/// The item's accessible name and role as the tree shows them (empty and NoRole without).
QString nameOf(QQuickItem *item);
int roleOf(QQuickItem *item);
/// The first shown item under `root` whose accessible name is `name`, as a screen reader finds it.
QQuickItem *findNamed(QQuickItem *root, const QString &name);
/// Runs the item's press action through its accessibility interface, as a screen reader does;
/// false when it has none.
bool press(QQuickItem *item);
/// The accessibility tree below `face` as a screen reader reads it: one line per shown object,
/// indented by depth, "Role: name".
QStringList tree(QAccessibleInterface *face, int depth = 0);

} // namespace AccessibleCheck
