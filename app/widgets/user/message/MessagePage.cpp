/*
 * Builds the message page from an opening state taken from the user settings and the session, the
 * message reducer and effect, and a PagedList component mounted on the state's list with the
 * shared paging reducer. MessageLook turns the state into the button's text, its enabled flag and
 * one map per message. After each state change the store asks RowCache to refresh its cached maps
 * and hands them to the row model only when that reports a change.
 */
#include "MessagePage.h"

#include "MessageAction.h"
#include "MessageEffect.h"
#include "MessageReducer.h"
#include "widgets/user/shared/PagedLoad.h"
#include "widgets/user/shared/RowCache.h"
#include "common/Settings.h"
#include "framework/RowListModel.h"
#include "session/Session.h"

namespace {
// Without settings or a session the matching fields keep their defaults; an unset filter setting
// reads as false.
MessageState openingState(const Env &env) {
    MessageState s;
    if (env.settings)
        s.onlyShowUnread = env.settings->getUser(QString::fromLatin1(messageFilterSetting)).toBool();
    if (env.session)
        s.unreadCount = env.session->value().unreadCount.value_or(0);
    return s;
}
} // namespace

UserMessagePage::UserMessagePage(const Env &env, const RouteParams &)
    : Page<MessageState>(env, openingState(env), buildMessageReducer(), buildMessageEffect()) {
    // The setter returns a copy of the state with only the list replaced, so the paging reducer
    // works on the list alone.
    addComponent<PagedList<MessageItem>>(
        {[](const MessageState &s) { return s.list; },
         [](const MessageState &s, const PagedList<MessageItem> &list) {
             MessageState n = s;
             n.list = list;
             return n;
         }},
        PagedLoad::reducer<MessageItem>());
}

namespace MessageLook {

QString allReadText(qint64 unread) {
    return QStringLiteral("全部已读(%1)").arg(unread);
}

bool allReadEnabled(const MessageState &s) {
    return s.allReadButtonEnabled && s.unreadCount != 0;
}

QVariantMap row(const MessageItem &item) {
    // A message without a key is keyed by its index, for example "#3" for index 3.
    return {{"key", item.key().isEmpty() ? QStringLiteral("#%1").arg(item.index) : item.key()},
            {"index", item.index},
            {"title", item.title},
            {"content", item.content},
            {"timeText", item.timeText},
            {"isRead", item.isRead},
            {"showDetail", item.showDetail},
            {"isUiLast", item.isUiLast}};
}

} // namespace MessageLook

MessageStore::MessageStore(UserMessagePage *page)
    : StoreOf(page)
    , m_rows(new RowListModel({"key", "index", "title", "content", "timeText", "isRead", "showDetail", "isUiLast"},
                              "key", this)) {
    // Connected before the first sync so later changes reach the model; the direct call fills it
    // for the opening state.
    connect(this, &PageStore::changed, this, &MessageStore::syncRows);
    syncRows();
}

void MessageStore::syncRows() {
    if (RowCache::update(state().list.items, m_shown, m_maps, &MessageLook::row))
        m_rows->setRows(m_maps);
}

QString MessageStore::body() const {
    return PagedLoad::body(state().list);
}

int MessageStore::footerStatus() const {
    return PagedLoad::footerStatus(state().list);
}

QObject *MessageStore::rows() const {
    return m_rows;
}

void MessageStore::setOnlyShowUnread(bool on) {
    dispatch(MessageActionCreator::setOnlyShowUnread(on));
}

void MessageStore::pressRow(int index) {
    dispatch(MessageActionCreator::setRead(index));
    dispatch(PagedListActionCreator::toggleDetail(index));
}

void MessageStore::copyContent(int index) {
    dispatch(MessageActionCreator::copyContent(index));
}

void MessageStore::setAllRead() {
    dispatch(MessageActionCreator::setAllRead());
}

void MessageStore::reload() {
    dispatch(PagedListActionCreator::initRequest());
}

void MessageStore::loadMore() {
    dispatch(PagedListActionCreator::loadMore());
}

void MessageStore::back() {
    dispatch(MessageActionCreator::back());
}
