#pragma once

#include "widgets/user/shared/PagedList.h"

#include <QString>
#include <QVariantMap>

/// One message row.
struct MessageItem {
    int index = 0;
    qint64 messageId = 0;
    QString title;
    QString content;
    bool isRead = false;
    QString timeText;
    bool showDetail = false;
    bool isUiLast = false;
    bool operator==(const MessageItem &) const = default;

    static MessageItem fromRecord(const QVariantMap &record, int index);
    /// The message id; empty for a record without one (never merged with another).
    QString key() const;
    static constexpr bool keyIsContent = false;
};

/// The message list: the paged rows, the unread filter and the unread count of the list.
struct MessageState {
    PagedList<MessageItem> list;
    bool onlyShowUnread = false;
    bool allReadButtonEnabled = true;
    qint64 unreadCount = 0;
    bool operator==(const MessageState &) const = default;
};
