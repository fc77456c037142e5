/*
 * Inspects Qt Quick scenes for accessibility. A recursive walk flags shown, enabled items that
 * take presses or typing, reading their QML-attached Accessible properties. The other helpers go
 * through the live accessibility interfaces: they find an item by its reported name, trigger its
 * press action, or print the interface tree. Hidden or fully transparent items prune their whole
 * subtree in the walk and in the name search.
 */
#include "AccessibleCheck.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QtQml/qqml.h>

namespace {

// QObject::isSignalConnected is protected; a handler written in QML ("onClicked: …") counts.
struct SignalPeek : QObject {
    using QObject::isSignalConnected;
};

// A signature the class does not declare counts as not connected.
bool connected(QObject *object, const char *signature) {
    const int index = object->metaObject()->indexOfSignal(signature);
    if (index < 0)
        return false;
    // A member pointer taken through the using-declaration can be applied to any QObject without
    // casting the object.
    const auto peek = &SignalPeek::isSignalConnected;
    return (object->*peek)(object->metaObject()->method(index));
}

bool takesPresses(QQuickItem *item) {
    // A mouse area counts only when one of its press signals has a receiver, so an area that
    // merely blocks presses is not flagged.
    if (item->inherits("QQuickMouseArea"))
        return connected(item, "clicked(QQuickMouseEvent*)") || connected(item, "pressed(QQuickMouseEvent*)") ||
               connected(item, "released(QQuickMouseEvent*)") ||
               connected(item, "pressAndHold(QQuickMouseEvent*)") ||
               connected(item, "doubleClicked(QQuickMouseEvent*)");
    if (item->inherits("QQuickAbstractButton") || item->inherits("QQuickComboBox"))
        return true;
    // Tap handlers are plain QObject children, not child items, and only enabled ones count.
    for (QObject *child : item->children())
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool())
            return true;
    return false;
}

bool takesTyping(QQuickItem *item) {
    return (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) &&
           !item->property("readOnly").toBool();
}

QVariant attached(QQuickItem *item, const char *name) {
    // Resolving in the item's QML context makes attached names like Accessible.role readable. An
    // invalid property gives a null variant, which reads as NoRole, false or empty.
    QQmlProperty property(item, QString::fromLatin1(name), qmlContext(item));
    return property.isValid() ? property.read() : QVariant();
}

QString where(QQuickItem *item) {
    QQmlContext *context = qmlContext(item);
    const QString object = item->objectName().isEmpty() ? QString() : " \"" + item->objectName() + "\"";
    const QString file = context ? context->baseUrl().fileName() : QStringLiteral("?");
    // A MouseArea named "nameless" from check.qml at scene origin reads: QQuickMouseArea
    // "nameless" in check.qml at 0,0.
    return QStringLiteral("%1%2 in %3 at %4,%5")
        .arg(QString::fromLatin1(item->metaObject()->className()), object, file)
        .arg(item->mapToScene(QPointF()).x())
        .arg(item->mapToScene(QPointF()).y());
}

void walk(QQuickItem *item, QStringList &found) {
    // A mouse area's own "enabled" is not the item's.
    if (!item->isVisible() || item->opacity() == 0 || !item->isEnabled() || !item->property("enabled").toBool())
        return;
    // Children are still walked below a flagged item, so one report can hold nested controls.
    if (takesPresses(item) || takesTyping(item)) {
        // Set in QML: a control's own role and name come only once a screen reader is running.
        const int role = attached(item, "Accessible.role").toInt();
        const QString name = attached(item, "Accessible.name").toString();
        const bool ignored = attached(item, "Accessible.ignored").toBool();
        QStringList lacks;
        if (role == QAccessible::NoRole)
            lacks << "role";
        if (name.trimmed().isEmpty())
            lacks << "name";
        if (ignored)
            lacks << "a place in the tree";
        // Missing parts join into one line, such as "… : no role, no name".
        if (!lacks.isEmpty())
            found << where(item) + ": no " + lacks.join(", no ");
    }
    for (QQuickItem *child : item->childItems())
        walk(child, found);
}

} // namespace

namespace AccessibleCheck {

QStringList nameless(QQuickItem *root) {
    QStringList found;
    if (root)
        walk(root, found);
    return found;
}

QQuickItem *findNamed(QQuickItem *root, const QString &name) {
    // Unlike the walk, disabled items are still searched.
    if (!root || !root->isVisible() || root->opacity() == 0)
        return nullptr;
    // The name comes from the live interface, not the attached property.
    if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(root); face && face->text(QAccessible::Name) == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findNamed(child, name))
            return found;
    return nullptr;
}

bool press(QQuickItem *item) {
    QAccessibleInterface *face = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    QAccessibleActionInterface *actions = face ? face->actionInterface() : nullptr;
    // Acts only when the interface lists the press action among its actions.
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

QStringList tree(QAccessibleInterface *face, int depth) {
    QStringList lines;
    // Invisible or offscreen objects are dropped together with all their descendants.
    if (!face || face->state().invisible || face->state().offscreen)
        return lines;
    const QString name = face->text(QAccessible::Name);
    // valueToKey gives null for a role outside the enum, printed as "?".
    const char *role = QMetaEnum::fromType<QAccessible::Role>().valueToKey(face->role());
    // Two spaces per level: a Button named OK at depth 2 prints "    Button: OK".
    lines << QString(depth * 2, ' ') + (role ? role : "?") + (name.isEmpty() ? QString() : ": " + name);
    for (int i = 0; i < face->childCount(); ++i)
        lines << tree(face->child(i), depth + 1);
    return lines;
}

QString nameOf(QQuickItem *item) {
    return item ? attached(item, "Accessible.name").toString() : QString();
}

int roleOf(QQuickItem *item) {
    // A null item reports NoRole, as an item without the attached role does.
    return item ? attached(item, "Accessible.role").toInt() : QAccessible::NoRole;
}

} // namespace AccessibleCheck
