#pragma once

#include "MessageState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "routers/Router.h"

#include <QtQml/qqmlregistration.h>

class RowListModel;
class MessageStore;

/// The message list ("/user/message"): twenty messages a page, the unread filter, marking one or
/// all read.
class UserMessagePage : public Page<MessageState> {
public:
    using Store = MessageStore;
    static constexpr const char *view = "qrc:/Pomarel/User/MessageView.qml";
    UserMessagePage(const Env &env, const RouteParams &params);
};

/// What the message list shows, from its state.
namespace MessageLook {
/// "全部已读(N)".
QString allReadText(qint64 unread);
/// The all-read button takes presses only with unread messages and no request running.
bool allReadEnabled(const MessageState &s);
QVariantMap row(const MessageItem &item);
} // namespace MessageLook

/// What MessageView.qml binds to. Rows reach the list through a row model that reports appended
/// and changed rows, never a reset, so a long list keeps its place while pages arrive.
class MessageStore : public StoreOf<UserMessagePage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(QString allReadText READ allReadText NOTIFY changed)
    Q_PROPERTY(bool allReadEnabled READ allReadEnabled NOTIFY changed)
    Q_PROPERTY(bool onlyShowUnread READ onlyShowUnread NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(int footerStatus READ footerStatus NOTIFY changed)
    Q_PROPERTY(int refreshEnds READ refreshEnds NOTIFY changed)
    Q_PROPERTY(QObject *rows READ rows CONSTANT)
public:
    explicit MessageStore(UserMessagePage *page);
    QString allReadText() const { return MessageLook::allReadText(state().unreadCount); }
    bool allReadEnabled() const { return MessageLook::allReadEnabled(state()); }
    bool onlyShowUnread() const { return state().onlyShowUnread; }
    QString body() const;
    int footerStatus() const;
    int refreshEnds() const { return state().list.refreshEnds; }
    QObject *rows() const;
    RowListModel *rowModel() const { return m_rows; }

    Q_INVOKABLE void setOnlyShowUnread(bool on);
    Q_INVOKABLE void pressRow(int index);
    Q_INVOKABLE void copyContent(int index);
    Q_INVOKABLE void setAllRead();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void back();

private:
    void syncRows();
    RowListModel *m_rows;
    QList<MessageItem> m_shown;
    QList<QVariantMap> m_maps;
};
