#pragma once

#include "CounterState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"

#include <QtQml/qqmlregistration.h>
#include <memory>

/// The example page: state, reducer and effect wired into a Page.
std::unique_ptr<Page<CounterState>> makeCounterPage(const Env &env);

/// What CounterView.qml binds to: derived properties and invokables that only dispatch.
class CounterStore : public PageStore {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
public:
    explicit CounterStore(Page<CounterState> *page, QObject *parent = nullptr);

    int count() const { return m_page->state().count; }
    QString countText() const;
    bool canSave() const { return !m_page->state().isSaving; }

    Q_INVOKABLE void increment();
    Q_INVOKABLE void save();

private:
    Page<CounterState> *m_page;
};
