#pragma once

#include "NodeState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "routers/Router.h"

#include <QColor>
#include <QHash>
#include <QtQml/qqmlregistration.h>
#include <memory>

class RowListModel;

class NodeHomeStore;

/// The node home page ("/node/home", tab 0 of the scaffold): its reducer, its effects and those of
/// its groups, rows and check-in entry, and the group list adapter.
class NodeHomePage : public Page<NodeState> {
public:
    using Store = NodeHomeStore;
    static constexpr const char *view = "qrc:/Pomarel/Node/NodeHomeView.qml";
    NodeHomePage(const Env &env, const RouteParams &params);
};

/// Decisions of the node home's app bar, announcement and body, from the state.
namespace NodeHomeLook {
enum class Body { loading, empty, list };
Body body(const NodeState &s, bool groupListEmpty);
QString emptyText(const NodeState &s);
/// "切换中" while switching, "已连接" while connected, "未连接" otherwise, with its colour.
std::pair<QString, QColor> status(bool switching, bool connected);
/// The bar shows only with the service's flag, unread messages and a message to show.
bool showAnnouncement(const NodeState &s, bool flagOn);
/// Logical pixels per second: 40 for a text longer than 100 characters, else 20.
int announcementSpeed(const QString &text);
/// A node row as a screen reader says it: "<name>, 延迟 <n> 毫秒, 已选中" ("延迟未测" before a
/// measure, "延迟超时" when unreachable; "未选中" for the others).
QString spokenRow(const QString &name, const QVariant &latency, bool chosen);
} // namespace NodeHomeLook

/// What NodeHomeView.qml binds to. Rows are one flat list (group headers, nodes, and the footer
/// under the last group) so the view can scroll thousands of nodes with delegates made on demand;
/// a row's map is rebuilt only when its node, mark or place changed.
class NodeHomeStore : public StoreOf<NodeHomePage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(QVariantMap selectedNode READ selectedNode NOTIFY changed)
    Q_PROPERTY(QString modeName READ modeName NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY changed)
    Q_PROPERTY(bool showAnnouncement READ showAnnouncement NOTIFY changed)
    Q_PROPERTY(QString announcementText READ announcementText NOTIFY changed)
    Q_PROPERTY(int announcementSpeed READ announcementSpeed NOTIFY changed)
    Q_PROPERTY(QString announcementTooltip READ announcementTooltip CONSTANT)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QObject *rows READ rows CONSTANT)
    Q_PROPERTY(int refreshEnds READ refreshEnds NOTIFY changed)
    Q_PROPERTY(QString serverTime READ serverTime NOTIFY changed)
    Q_PROPERTY(bool knowMoreVisible READ knowMoreVisible NOTIFY changed)
    Q_PROPERTY(bool checkInVisible READ checkInVisible NOTIFY changed)
    Q_PROPERTY(QColor checkInColor READ checkInColor NOTIFY changed)
    Q_PROPERTY(bool needMoreVisible READ needMoreVisible NOTIFY changed)
public:
    explicit NodeHomeStore(NodeHomePage *page);

    bool connected() const;
    QVariantMap selectedNode() const;
    QString modeName() const;
    QString statusText() const;
    QColor statusColor() const;
    bool showAnnouncement() const;
    QString announcementText() const;
    int announcementSpeed() const;
    QString announcementTooltip() const;
    QString body() const;
    QString emptyText() const;
    QObject *rows() const;
    RowListModel *rowModel() const { return m_rows; }
    int refreshEnds() const { return state().refreshEnds; }
    QString serverTime() const;
    bool knowMoreVisible() const { return flag("node_know_more"); }
    bool checkInVisible() const { return flag("global_check_in"); }
    QColor checkInColor() const;
    bool needMoreVisible() const { return flag("node_need_more"); }

    Q_INVOKABLE void pressItem(qint64 nodeId);
    Q_INVOKABLE void pressCollect(qint64 nodeId);
    Q_INVOKABLE void tapGroupInfo(qint64 groupId);
    Q_INVOKABLE void pressKnowMore();
    Q_INVOKABLE void pressNeedMoreNode();
    Q_INVOKABLE void pressDailyCheckIn();
    Q_INVOKABLE void pullToRefresh();
    Q_INVOKABLE void pressAnnouncement();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void openSettings();

private:
    struct NodeRow; // a node's row, made when the list first shows it
    bool flag(const char *key) const;
    void syncRows();
    static QVariantMap itemRow(const ItemState &item, const QString &key, bool chosen, bool first, bool last);

    RowListModel *m_rows;
    QHash<qint64, std::shared_ptr<const NodeRow>> m_cache;
};
