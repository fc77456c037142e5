#pragma once

#include "CounterState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "routers/Router.h"

#include <QtQml/qqmlregistration.h>

class CounterStore;

/// The example page: state, reducer and effect wired into a Page, its store type and its view.
/// `screen<CounterPage>()` builds it for a route.
class CounterPage : public Page<CounterState> {
public:
    using Store = CounterStore;
    static constexpr const char *view = "qrc:/Pomarel/Example/CounterView.qml";
    CounterPage(const Env &env, const RouteParams &params);
};

/// What CounterView.qml binds to: derived properties and invokables that only dispatch.
class CounterStore : public StoreOf<CounterPage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
public:
    using StoreOf::StoreOf;

    int count() const { return state().count; }
    QString countText() const;
    bool canSave() const { return !state().isSaving; }

    Q_INVOKABLE void increment();
    Q_INVOKABLE void save();
};
