#pragma once

#include "FlowRecordsState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "routers/Router.h"

#include <QtQml/qqmlregistration.h>

class FlowRecordsStore;

/// The traffic record ("/user/flow-records", "流量记录"): one panel per day.
class UserFlowRecordsPage : public Page<FlowRecordsState> {
public:
    using Store = FlowRecordsStore;
    static constexpr const char *view = "qrc:/Pomarel/User/FlowRecordsView.qml";
    UserFlowRecordsPage(const Env &env, const RouteParams &params);
};

/// What the traffic record shows.
namespace FlowRecordsLook {
/// An amount in GB with two decimals: 1.5 → "1.50GB", 0.034 → "0.03GB"; not a number → "0.00GB".
QString gbText(const QVariant &amount);
/// Amounts of at least 1 GB are emphasised (by the number, not the rounded text).
bool emphasised(const QVariant &amount);
/// [{dateText, totalText, totalEmphasised, countText, expanded, records: [{time, amountText,
/// amountEmphasised, node}]}].
QVariantList days(const FlowRecordsState &s);
} // namespace FlowRecordsLook

/// What FlowRecordsView.qml binds to.
class FlowRecordsStore : public StoreOf<UserFlowRecordsPage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(QVariantList days READ days NOTIFY changed)
    Q_PROPERTY(QString hintText READ hintText NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
public:
    using StoreOf::StoreOf;
    QVariantList days() const { return FlowRecordsLook::days(state()); }
    QString hintText() const { return state().hintText; }
    QString body() const;
    Q_INVOKABLE void toggle(int index);
    Q_INVOKABLE void reload();
    Q_INVOKABLE void back();
};
