/*
 * Carries out the message list's actions: loading pages through PagedLoad, switching the unread
 * filter, marking one or every message read, and copying a message's text. Each load gets a
 * fetcher that captures the Api pointer and the filter when it starts, so all pages of one load
 * use one filter. Marking read calls the service, then writes the new unread count into the shared
 * Session before checking that the page is alive. The page's own state updates wait on
 * ctx.alive().
 */
#include "MessageEffect.h"

#include "MessageAction.h"
#include "widgets/user/shared/PagedLoad.h"
#include "api/MessageCalls.h"
#include "common/Env.h"
#include "common/Logger.h"
#include "common/Settings.h"
#include "common/Tools.h"
#include "platform/SystemServices.h"
#include "platform/UiServices.h"
#include "widgets/user/shared/UserNav.h"
#include "session/Session.h"

namespace {

using Ctx = Context<MessageState>;

Logger &log() {
    return Logger::of(QStringLiteral("/user/message/effect"));
}

// Yields nullopt both when there is no Api and when the call fails; PagedLoad receives only the
// page part of the answer.
QCoro::Task<std::optional<ListPage>> fetchPage(Api *api, int offset, bool onlyUnread) {
    if (!api)
        co_return std::nullopt;
    auto request = MessageCalls::list(*api, offset, onlyUnread);
    const std::optional<MessageCalls::MessagePage> answer = co_await request;
    if (!answer)
        co_return std::nullopt;
    co_return answer->page;
}

PagedLoad::Fetch fetcher(const Ctx &ctx, bool onlyUnread) {
    Api *api = ctx.env().api;
    return [api, onlyUnread](int offset) { return fetchPage(api, offset, onlyUnread); };
}

void startFirstPage(const Ctx &ctx, bool onlyUnread) {
    ctx.spawn(PagedLoad::first(ctx, &MessageState::list, fetcher(ctx, onlyUnread)));
}

// A bool payload on initRequest overrides the stored filter; without one, as from reload or after
// marking all read, the state's filter is used.
bool _init(const Action &a, const Ctx &ctx) {
    const bool *filter = a.payload<bool>();
    log().log(QStringLiteral("_init, payload: %1").arg(filter ? QString::number(*filter) : QStringLiteral("null")));
    startFirstPage(ctx, filter ? *filter : ctx.state().onlyShowUnread);
    return true;
}

bool _onLoadMore(const Ctx &ctx) {
    ctx.spawn(PagedLoad::more(ctx, &MessageState::list, fetcher(ctx, ctx.state().onlyShowUnread)));
    return true;
}

// The setting is written and the first page fetched with `on` itself; returning false lets the
// reducer record the new filter in the state.
bool _onSetOnlyShowUnread(const bool &on, const Ctx &ctx) {
    Logger::of(QStringLiteral("/user/message/header/effect"))
        .log(QStringLiteral("_onSetOnlyShowUnread, payload: %1").arg(on));
    if (Settings *settings = ctx.env().settings)
        settings->setUser(QString::fromLatin1(messageFilterSetting), on);
    startFirstPage(ctx, on);
    return false; // on to the reducer
}

QCoro::Task<> markRead(Ctx ctx, qint64 messageId) {
    Api *api = ctx.env().api;
    if (!api)
        co_return;
    auto request = MessageCalls::setOneRead(*api, messageId);
    const std::optional<MessageCalls::Unread> unread = co_await request;
    // The service counted the read even when this page has gone: the count is kept either way.
    if (!unread)
        co_return;
    if (Session *session = ctx.env().session)
        session->setUnread(unread->count, unread->newest.isEmpty() ? QVariant() : QVariant(unread->newest));
    if (!ctx.alive())
        co_return;
    ctx.dispatch(MessageActionCreator::setUiRead(messageId));
    ctx.dispatch(MessageActionCreator::changeUnreadMessageCount(unread->count));
    Logger::of(QStringLiteral("/user/message/item/effect"))
        .log(QStringLiteral("单个消息设为已读，当前未读量: %1").arg(unread->count));
}

bool _onSetRead(const int &index, const Ctx &ctx) {
    const MessageState s = ctx.state();
    // Out-of-range rows, rows already read and messages without a positive id send nothing; for
    // example index 5 in a four-item list is ignored.
    if (index < 0 || index >= s.list.items.size())
        return true;
    const MessageItem &item = s.list.items[index];
    if (item.isRead || item.messageId <= 0)
        return true;
    Logger::of(QStringLiteral("/user/message/item/effect")).log(QStringLiteral("_handleSetItemRead, index: %1").arg(index));
    // A read answered after the page closed still updates the count the bell shows.
    ctx.spawn(markRead(ctx, item.messageId));
    return true;
}

QCoro::Task<> setAllRead(Ctx ctx) {
    DialogService *dialogs = ctx.env().dialogs;
    if (!dialogs)
        co_return;
    DialogSpec spec;
    spec.header = DialogSpec::Header::none;
    // The title shows the unread count at the moment of pressing.
    spec.title = QStringLiteral("全部已读(%1)").arg(ctx.state().unreadCount);
    spec.body = QStringLiteral("是否将全部消息标为已读？");
    spec.buttons = DialogSpec::Buttons::stockOkCancel;
    spec.okText = QStringLiteral("是的");
    spec.cancelText = QStringLiteral("取消");
    spec.entry = DialogSpec::Entry::fromTop;
    spec.dismissOnTapOutside = true;
    spec.dismissOnBackKey = true;
    auto open = dialogs->open(spec);
    const QString key = co_await open;
    // Only the "ok" key goes on; cancel, a tap outside or the back key leave everything as it was.
    if (!ctx.alive() || key != QLatin1String("ok"))
        co_return;
    // Disabled during the request, so a second press fails the check in _onSetAllRead and is
    // dropped.
    ctx.dispatch(MessageActionCreator::setAllReadButtonEnabled(false));
    Api *api = ctx.env().api;
    bool ok = false;
    if (api) {
        auto request = MessageCalls::setAllRead(*api);
        ok = co_await request;
    }
    if (ok)
        if (Session *session = ctx.env().session)
            session->setUnread(0, QVariant());
    if (!ctx.alive())
        co_return;
    if (ok)
        ctx.dispatch(MessageActionCreator::changeUnreadMessageCount(0));
    // Re-enabled and reloaded whether or not the call succeeded; on failure the unread count stays
    // as it was.
    ctx.dispatch(MessageActionCreator::setAllReadButtonEnabled(true));
    ctx.dispatch(PagedListActionCreator::initRequest());
    log().log(QStringLiteral("用户消息全部设为已读"));
}

bool _onSetAllRead(const Ctx &ctx) {
    const MessageState s = ctx.state();
    if (s.allReadButtonEnabled && s.unreadCount > 0)
        ctx.spawn(setAllRead(ctx));
    return true;
}

bool _onCopyContent(const int &index, const Ctx &ctx) {
    const MessageState s = ctx.state();
    if (index < 0 || index >= s.list.items.size())
        return true;
    if (Clipboard *clipboard = ctx.env().platform.clipboard)
        clipboard->setText(s.list.items[index].content);
    Tools::showToast(ctx.env().toast, QStringLiteral("已复制"));
    return true;
}

} // namespace

Effect<MessageState> buildMessageEffect() {
    return Effect<MessageState>()
        .onAction(Lifecycle::initState,
                  [](const Action &, const Ctx &ctx) {
                      // Returning false passes the lifecycle action on after the first load has
                      // started with the stored filter.
                      startFirstPage(ctx, ctx.state().onlyShowUnread);
                      return false;
                  })
        .onAction(PagedListAction::initRequest, &_init)
        .on(PagedListAction::loadMore, &_onLoadMore)
        .on(MessageAction::setOnlyShowUnread, &_onSetOnlyShowUnread)
        .on(MessageAction::setRead, &_onSetRead)
        .on(MessageAction::setAllRead, &_onSetAllRead)
        .on(MessageAction::copyContent, &_onCopyContent)
        .on(MessageAction::back, &UserNav::back<MessageState>);
}
