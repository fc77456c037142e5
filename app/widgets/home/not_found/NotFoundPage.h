/*
 * Declares the not-found page and the store its QML view binds to. The page links NotFoundState to
 * the view's resource path through its Store alias and view constant. The store exposes fixed
 * button and message values as CONSTANT properties, plus one invokable that dispatches through the
 * page.
 */
#pragma once

#include "NotFoundState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "routers/Router.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

// This forward declaration lets the page name its store in the Store alias before the store's
// class is defined.
class NotFoundStore;

/// The page of a path that is no route: one button back to the home scaffold.
class NotFoundPage : public Page<NotFoundState> {
public:
    using Store = NotFoundStore;
    static constexpr const char *view = "qrc:/Pomarel/Home/NotFoundView.qml";
    NotFoundPage(const Env &env, const RouteParams &params);
};

/// What the not-found view shows.
class NotFoundStore : public StoreOf<NotFoundPage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(QString buttonText READ buttonText CONSTANT)
    Q_PROPERTY(QColor buttonColor READ buttonColor CONSTANT)
    Q_PROPERTY(double buttonFontSize READ buttonFontSize CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
public:
    using StoreOf::StoreOf;
    QString buttonText() const { return QStringLiteral("返回"); }
    QColor buttonColor() const { return QColor::fromRgba(0xFFF69D21); }
    double buttonFontSize() const { return 13; }
    QString message() const { return QStringLiteral("页面不存在"); }
    Q_INVOKABLE void pressBack();
};
