#pragma once

#include "BillState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "routers/Router.h"

#include <QtQml/qqmlregistration.h>

class RowListModel;
class BillStore;

/// The rights records ("/user/bill", "权益记录"): the summary and the paged records.
class UserBillListPage : public Page<BillListState> {
public:
    using Store = BillStore;
    static constexpr const char *view = "qrc:/Pomarel/User/BillView.qml";
    UserBillListPage(const Env &env, const RouteParams &params);
};

/// What the rights records show.
namespace BillLook {
/// The summary's five cells [{label, value}] in columns left, middle, right; "暂无" for a value
/// the service did not send.
QVariantList summaryCells(const QVariantMap &summary);
QVariantMap row(const BillItem &item);
} // namespace BillLook

/// What BillView.qml binds to.
class BillStore : public StoreOf<UserBillListPage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(QVariantList summary READ summary NOTIFY changed)
    Q_PROPERTY(bool flowRecordsVisible READ flowRecordsVisible NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(int footerStatus READ footerStatus NOTIFY changed)
    Q_PROPERTY(int refreshEnds READ refreshEnds NOTIFY changed)
    Q_PROPERTY(QObject *rows READ rows CONSTANT)
public:
    explicit BillStore(UserBillListPage *page);
    QVariantList summary() const { return BillLook::summaryCells(state().summary); }
    bool flowRecordsVisible() const { return state().session.visible(QStringLiteral("mine_flow_records")); }
    QString body() const;
    int footerStatus() const;
    int refreshEnds() const { return state().list.refreshEnds; }
    QObject *rows() const;
    RowListModel *rowModel() const { return m_rows; }

    Q_INVOKABLE void pressRow(int index);
    Q_INVOKABLE void reload();
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void openFlowRecords();
    Q_INVOKABLE void back();

private:
    void syncRows();
    RowListModel *m_rows;
    QList<BillItem> m_shown;
    QList<QVariantMap> m_maps;
};
