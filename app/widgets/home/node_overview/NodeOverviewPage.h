#pragma once

#include "framework/Page.h"
#include "framework/PageStore.h"
#include "routers/Router.h"

#include <QColor>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// Tab 0 of the scaffold until the node list lands: the chosen node and the published groups.
struct NodeOverviewState {
    int updateCount = 0;
    bool isRefreshing = false;
    bool operator==(const NodeOverviewState &) const = default;
};

enum class NodeOverviewAction {
    updateMainUI,  // no payload: the global data or the connection changed
    pullToRefresh, // no payload: the list was pulled down
    refreshed,     // bool: the refresh ended (true: it succeeded)
};

/// Rows of the overview for the published groups.
namespace NodeOverviewLook {
/// [{kind: "group"|"node", name, record, tags, selected, corners {topLeft…}}]: each group's header
/// then its nodes, which together form one rounded card.
QVariantList rows(const QVariantList &nodeGroupList, qint64 selectedNodeId);
} // namespace NodeOverviewLook

class NodeOverviewPage : public Page<NodeOverviewState> {
public:
    explicit NodeOverviewPage(const Env &env);
    static RoutePage build(const Env &env, const RouteParams &params);
};

/// What NodeOverviewView.qml binds to.
class NodeOverviewStore : public PageStore {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(QString selectedName READ selectedName NOTIFY changed)
    Q_PROPERTY(QVariant selectedRecord READ selectedRecord NOTIFY changed)
    Q_PROPERTY(QString connectionText READ connectionText NOTIFY changed)
    Q_PROPERTY(QColor connectionColor READ connectionColor NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(QString serverTime READ serverTime NOTIFY changed)
public:
    NodeOverviewStore(NodeOverviewPage *page, QObject *parent = nullptr);
    QString selectedName() const;
    QVariant selectedRecord() const;
    QString connectionText() const;
    QColor connectionColor() const;
    QVariantList rows() const;
    QString emptyText() const { return QStringLiteral("暂无可用节点"); }
    bool refreshing() const;
    QString serverTime() const;
    Q_INVOKABLE void pullToRefresh();

private:
    NodeOverviewPage *m_page;
};
