/*
 * Builds the message page's reducer from pure functions that each take the current MessageState
 * and return a changed copy. These are wired to the message actions and to the paged list's two
 * page-loaded actions. Service records become rows through MessageItem::fromRecord, and key()
 * gives the id that Paging::append uses to skip rows already shown. Reading a row under the unread
 * filter raises the list's dropped count, which pulls the next page's offset back. A loaded page
 * only updates the unread count when it matches the list's current generation.
 */
#include "MessageReducer.h"

#include "MessageAction.h"
#include "common/Logger.h"
#include "common/Tools.h"

namespace {
Logger &log() {
    return Logger::of(QStringLiteral("/user/message/reducer"));
}
} // namespace

MessageItem MessageItem::fromRecord(const QVariantMap &record, int index) {
    return MessageItem{
        .index = index,
        .messageId = Tools::getIntValue(record, {QStringLiteral("message_id")}),
        .title = Tools::getStringValue(record, {QStringLiteral("title")}),
        .content = Tools::getStringValue(record, {QStringLiteral("content")}),
        .isRead = Tools::getBoolValue(record, {QStringLiteral("is_read")}),
        .timeText = Tools::getStringValue(record, {QStringLiteral("time_insert_text")}),
    };
}

QString MessageItem::key() const {
    // A zero or negative id gives an empty key, and Paging::append skips empty keys when checking
    // for duplicates, so such records are always appended.
    return messageId > 0 ? QString::number(messageId) : QString();
}

namespace MessageReducer {

MessageState setOnlyShowUnread(const MessageState &s, const bool &on) {
    log().log(QStringLiteral("_onSetOnlyShowUnread, payload: %1").arg(on));
    MessageState n = s;
    n.onlyShowUnread = on;
    return n;
}

MessageState setUiRead(const MessageState &s, const qint64 &messageId) {
    MessageState n = s;
    // Every row with this id that is still unread is marked read; a row already read is skipped,
    // so repeating the action does not raise dropped twice.
    for (MessageItem &item : n.list.items)
        if (item.messageId == messageId && !item.isRead) {
            log().log(QStringLiteral("_onSetUiRead, index: %1").arg(item.index));
            item.isRead = true;
            // Only under the filter does a read row leave the service's list. For example, served
            // 20 and dropped 1 give nextOffset 19, so the next page does not skip the row that
            // moved up.
            if (n.onlyShowUnread)
                ++n.list.dropped;
        }
    return n;
}

MessageState setAllReadButtonEnabled(const MessageState &s, const bool &on) {
    log().log(QStringLiteral("_onSetAllReadButtonEnabled, payload: %1").arg(on));
    MessageState n = s;
    n.allReadButtonEnabled = on;
    return n;
}

MessageState changeUnreadMessageCount(const MessageState &s, const qint64 &count) {
    log().log(QStringLiteral("_onChangeUnreadMessageCount, count: %1").arg(count));
    MessageState n = s;
    // A negative count from the service is stored as 0.
    n.unreadCount = std::max<qint64>(0, count);
    return n;
}

MessageState pageLoaded(const MessageState &s, const PageLoad &load) {
    // A refused page, or an answer to an older first-page request, leaves the state as it is.
    if (!load.page || load.generation != s.list.generation)
        return s;
    const QVariant count = load.page->data.value(QStringLiteral("count_unread_message"));
    // A missing or non-numeric count keeps the previous unreadCount; a numeric one goes through
    // changeUnreadMessageCount and is clamped there.
    return Tools::isNumber(count) ? changeUnreadMessageCount(s, count.toLongLong()) : s;
}

} // namespace MessageReducer

Reducer<MessageState> buildMessageReducer() {
    using namespace MessageReducer;
    // Both page-loaded actions share pageLoaded, which only reads the unread count; the rows
    // themselves are left to Paging.
    return Reducer<MessageState>()
        .on(MessageAction::setOnlyShowUnread, &setOnlyShowUnread)
        .on(MessageAction::setUiRead, &setUiRead)
        .on(MessageAction::setAllReadButtonEnabled, &setAllReadButtonEnabled)
        .on(MessageAction::changeUnreadMessageCount, &changeUnreadMessageCount)
        .on(PagedListAction::firstPageLoaded, &pageLoaded)
        .on(PagedListAction::morePageLoaded, &pageLoaded);
}
