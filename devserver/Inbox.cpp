/*
 * Serves the inbox, bill list, traffic record and feedback endpoints for each account, and keeps
 * the uploaded feedback pictures. A message list joins the account's own messages, which feedback
 * prepends, with the seed's shared messages. Read state is the account's set of read ids, so
 * lists, counts and the top-unread summary all agree. The picture store and the last feedback
 * picture list are guarded by m_uploadsMutex. Seed times are relative (_days_ago, days_ago) and
 * are turned into service-time text on every call.
 */
#include "Inbox.h"

#include "Accounts.h"
#include "Secrets.h"
#include "ServiceState.h"

#include <cmath>

using namespace Service;

namespace {

constexpr int kMaxImages = 256;

// Reads offset and limit of a paged list; limit defaults to 20 and is capped at 50.
std::optional<std::pair<int, int>> pageOf(const QJsonObject &params, Reply *refusal) {
    qint64 offset = 0, limit = 20;
    if (params.contains(QStringLiteral("offset"))) {
        const auto v = intParam(params, QStringLiteral("offset"));
        if (!v || *v < 0 || *v > 1000000) {
            *refusal = Reply::error(40060, QStringLiteral("参数 offset 无效"));
            return std::nullopt;
        }
        offset = *v;
    }
    if (params.contains(QStringLiteral("limit"))) {
        const auto v = intParam(params, QStringLiteral("limit"));
        if (!v || *v < 1) {
            *refusal = Reply::error(40061, QStringLiteral("参数 limit 无效"));
            return std::nullopt;
        }
        limit = std::min<qint64>(*v, 50);
    }
    return std::pair<int, int>(int(offset), int(limit));
}

// An offset past the end of rows gives an empty array.
QJsonArray slice(const QJsonArray &rows, int offset, int limit) {
    QJsonArray out;
    for (int i = offset; i < rows.size() && i < offset + limit; ++i)
        out.append(rows.at(i));
    return out;
}

} // namespace

Inbox::Inbox(ServiceState &service)
    : m_service(service) {}

void Inbox::addRoutes(Routes &routes) {
    routes.read(QStringLiteral("/user/message/list"), handlerOf(this, &Inbox::onMessageList));
    routes.post(QStringLiteral("/user/message/set-one-read"), handlerOf(this, &Inbox::onSetOneRead));
    routes.post(QStringLiteral("/user/message/set-all-read"), handlerOf(this, &Inbox::onSetAllRead));
    routes.read(QStringLiteral("/user/bill/list"), handlerOf(this, &Inbox::onBillList));
    routes.read(QStringLiteral("/user/flow/get-overall-record"), handlerOf(this, &Inbox::onFlowRecord));
    routes.post(QStringLiteral("/user/feedback/submit"), handlerOf(this, &Inbox::onFeedback));
}

// Message ids restart at 100001; the pictures and the last feedback list are cleared under the
// upload mutex.
void Inbox::clear() {
    m_nextMessageId = 100001;
    std::lock_guard lock(m_uploadsMutex);
    m_images.clear();
    m_imageOrder.clear();
    m_lastFeedbackImages.clear();
}

// Own messages come first, with their stored time text. Seed messages follow, each timed now minus
// _days_ago days and _hours_ago hours; for example _days_ago 1.5 puts it 129600 seconds earlier.
// is_read comes from account.read, and the "_" members stay until published drops them.
QJsonArray Inbox::messagesOf(const Account &account) const {
    QJsonArray out;
    const qint64 now = nowSecs();
    for (const QJsonObject &m : account.ownMessages) {
        QJsonObject row = m;
        row.insert(QStringLiteral("is_read"),
                   account.read.contains(m.value(QStringLiteral("message_id")).toInt()));
        out.append(row);
    }
    for (const QJsonValue &v : m_service.seed().value(QStringLiteral("messages")).toArray()) {
        QJsonObject row = v.toObject();
        const int id = row.value(QStringLiteral("message_id")).toInt();
        const qint64 at = now - qint64(row.value(QStringLiteral("_days_ago")).toDouble() * kDay) -
                          qint64(row.value(QStringLiteral("_hours_ago")).toDouble() * 3600);
        row.insert(QStringLiteral("time_insert_text"), timeText(at));
        row.insert(QStringLiteral("is_read"), account.read.contains(id));
        out.append(row);
    }
    return out;
}

// Counting and finding the top unread message skip the time texts: the global data asks for
// both on every call.
int Inbox::unreadCount(const Account &account) const {
    int n = 0;
    for (const QJsonObject &m : account.ownMessages)
        n += account.read.contains(m.value(QStringLiteral("message_id")).toInt()) ? 0 : 1;
    for (const QJsonValue &v : m_service.seed().value(QStringLiteral("messages")).toArray())
        n += account.read.contains(v.toObject().value(QStringLiteral("message_id")).toInt()) ? 0 : 1;
    return n;
}

// Takes the first unread own message, and since feedback prepends, that is the newest. Failing
// that it takes the first unread seed message. When all are read the result is an empty object;
// otherwise concat_text joins title and content with a full-width colon.
QJsonObject Inbox::topUnread(const Account &account) const {
    QJsonObject found;
    for (const QJsonObject &m : account.ownMessages)
        if (!account.read.contains(m.value(QStringLiteral("message_id")).toInt())) {
            found = m;
            break;
        }
    if (found.isEmpty())
        for (const QJsonValue &v : m_service.seed().value(QStringLiteral("messages")).toArray())
            if (!account.read.contains(v.toObject().value(QStringLiteral("message_id")).toInt())) {
                found = v.toObject();
                break;
            }
    if (found.isEmpty())
        return {};
    const QString title = found.value(QStringLiteral("title")).toString();
    const QString content = found.value(QStringLiteral("content")).toString();
    return {{QStringLiteral("message_id"), found.value(QStringLiteral("message_id"))},
            {QStringLiteral("title"), title},
            {QStringLiteral("content"), content},
            {QStringLiteral("concat_text"), title + QStringLiteral("：") + content}};
}

Reply Inbox::onMessageList(const Call &call, Account &account) {
    Reply refusal;
    const auto page = pageOf(call.params, &refusal);
    if (!page)
        return refusal;
    // The show_unread filter runs before paging, so total counts the filtered rows, while
    // count_unread_message counts every unread message.
    const bool onlyUnread = boolParam(call.params, QStringLiteral("show_unread")).value_or(false);
    QJsonArray rows;
    for (const QJsonValue &m : messagesOf(account))
        if (!onlyUnread || !m.toObject().value(QStringLiteral("is_read")).toBool())
            rows.append(published(m, call.baseUrl));
    Reply r;
    r.data = QJsonObject{{QStringLiteral("total"), rows.size()},
                         {QStringLiteral("rows"), slice(rows, page->first, page->second)},
                         {QStringLiteral("count_unread_message"), unreadCount(account)}};
    return r;
}

// Only ids present in the account's list can be marked, and anything else gets 40071; marking an
// id already read changes nothing.
Reply Inbox::onSetOneRead(const Call &call, Account &account) {
    const auto id = intParam(call.params, QStringLiteral("message_id"));
    if (!id)
        return Reply::error(40070, QStringLiteral("缺少消息参数"));
    bool known = false;
    for (const QJsonValue &m : messagesOf(account))
        known = known || m.toObject().value(QStringLiteral("message_id")).toInt() == *id;
    if (!known)
        return Reply::error(40071, QStringLiteral("消息不存在"));
    account.read.insert(int(*id));
    Reply r;
    r.data = QJsonObject{{QStringLiteral("count_unread_message"), unreadCount(account)},
                         {QStringLiteral("unread_message_data"), topUnread(account)}};
    return r;
}

Reply Inbox::onSetAllRead(const Call &, Account &account) {
    // Every listed id is marked, so the reply can state zero unread without recounting.
    for (const QJsonValue &m : messagesOf(account))
        account.read.insert(m.toObject().value(QStringLiteral("message_id")).toInt());
    Reply r;
    r.message = QStringLiteral("已全部设为已读");
    r.data = QJsonObject{{QStringLiteral("count_unread_message"), 0},
                         {QStringLiteral("unread_message_data"), QJsonObject()}};
    return r;
}

// data_is_new is true only on the first page. orNone sends "0" instead of a duration text when the
// total is zero or less.
Reply Inbox::onBillList(const Call &call, Account &account) {
    Reply refusal;
    const auto page = pageOf(call.params, &refusal);
    if (!page)
        return refusal;
    QJsonArray rows;
    for (const QJsonObject &b : account.bills)
        rows.append(published(b, call.baseUrl));
    auto orNone = [](qint64 n, const QString &text) { return n > 0 ? text : QStringLiteral("0"); };
    const QJsonObject summary{
        {QStringLiteral("data_is_new"), page->first == 0},
        {QStringLiteral("text_count_check_in"), QStringLiteral("%1天").arg(account.checkInDays)},
        {QStringLiteral("text_count_invite"), QStringLiteral("%1人").arg(account.invites)},
        {QStringLiteral("text_total_time_check_in"),
         orNone(account.checkInSeconds, durationText(account.checkInSeconds))},
        {QStringLiteral("text_total_time_invite"),
         orNone(account.inviteSeconds, durationText(account.inviteSeconds))},
        {QStringLiteral("text_total_flow_check_in"), gbText(account.checkInFlowMb)},
    };
    Reply r;
    r.data = QJsonObject{{QStringLiteral("total"), rows.size()},
                         {QStringLiteral("rows"), slice(rows, page->first, page->second)},
                         {QStringLiteral("summary"), summary}};
    return r;
}

// Each seed day's date is now minus days_ago days. total_GB is the sum of the records' flow_GB
// rounded to three decimals, so 0.1234 plus 0.5 gives 0.623. Each record's time text is the day's
// MM-dd followed by the seed's time.
Reply Inbox::onFlowRecord(const Call &, Account &) {
    const QJsonObject seed = m_service.seed().value(QStringLiteral("flow_records")).toObject();
    const qint64 now = nowSecs();
    QJsonArray days;
    for (const QJsonValue &dv : seed.value(QStringLiteral("days")).toArray()) {
        const QJsonObject day = dv.toObject();
        const qint64 at = now - qint64(day.value(QStringLiteral("days_ago")).toDouble() * kDay);
        double total = 0;
        QJsonArray records;
        for (const QJsonValue &rv : day.value(QStringLiteral("records")).toArray()) {
            const QJsonObject rec = rv.toObject();
            total += rec.value(QStringLiteral("flow_GB")).toDouble();
            records.append(
                QJsonObject{{QStringLiteral("date_time"), serviceTime(at).toString(QStringLiteral("MM-dd ")) +
                                                              rec.value(QStringLiteral("time")).toString()},
                            {QStringLiteral("flow_GB"), rec.value(QStringLiteral("flow_GB"))},
                            {QStringLiteral("node_name"), rec.value(QStringLiteral("node_name"))}});
        }
        days.append(QJsonObject{
            {QStringLiteral("date_text"), serviceTime(at).toString(QStringLiteral("yyyy年MM月dd日"))},
            {QStringLiteral("total_GB"), std::round(total * 1000) / 1000},
            {QStringLiteral("top_list"), records}});
    }
    Reply r;
    r.data = QJsonObject{{QStringLiteral("hint_text"), seed.value(QStringLiteral("hint_text"))},
                         {QStringLiteral("daily_data"), days}};
    return r;
}

// The checks run in order. The type must be a key of the seed's enum_data.feedback_type, and the
// content at most 300 characters. The contact must be empty or an e-mail, and at most 4
// comma-separated picture addresses are allowed; empty pieces are skipped, so "a,,b" counts as
// two. State changes only after every check passes.
Reply Inbox::onFeedback(const Call &call, Account &account) {
    const QString type = strParam(call.params, QStringLiteral("feedback_type"));
    const QJsonObject types = m_service.seed()
                                  .value(QStringLiteral("enum_data"))
                                  .toObject()
                                  .value(QStringLiteral("feedback_type"))
                                  .toObject();
    if (type.isEmpty() || !types.contains(type))
        return Reply::error(40080, QStringLiteral("请选择问题类型"));
    const QString content = strParam(call.params, QStringLiteral("content"));
    if (content.size() > 300)
        return Reply::error(40081, QStringLiteral("反馈内容 300 字以内"));
    const QString contact = strParam(call.params, QStringLiteral("contact")).trimmed();
    if (!contact.isEmpty() && !isEmail(contact))
        return Reply::error(40082, QStringLiteral("请输入正确的邮箱地址"));
    const QStringList images =
        strParam(call.params, QStringLiteral("image_urls")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (images.size() > 4)
        return Reply::error(40083, QStringLiteral("最多上传4张图片"));
    if (!contact.isEmpty())
        account.lastValidEmail = contact;
    {
        std::lock_guard lock(m_uploadsMutex);
        // This replaces the previous feedback's list, even with an empty one.
        m_lastFeedbackImages = images;
    }
    // The id comes from the shared counter, and prepending makes the new message the top unread
    // one.
    const int id = m_nextMessageId++;
    account.ownMessages.prepend(QJsonObject{
        {QStringLiteral("message_id"), id},
        {QStringLiteral("title"), QStringLiteral("反馈已收到")},
        {QStringLiteral("content"),
         QStringLiteral("您的反馈（%1）已收到，客服会尽快处理并回复您。").arg(types.value(type).toString())},
        {QStringLiteral("time_insert_text"), timeText(nowSecs())}});
    m_service.logLine(QStringLiteral("feedback from user %1: type %2, %3 characters, %4 images")
                          .arg(account.userId)
                          .arg(type)
                          .arg(content.size())
                          .arg(images.size()));
    Reply r;
    r.message = QStringLiteral("感谢您的反馈，我们会尽快处理");
    r.data = QJsonObject{{QStringLiteral("count_unread_message"), unreadCount(account)},
                         {QStringLiteral("unread_message_data"), topUnread(account)}};
    return r;
}

// Only JPEG and PNG are recognized, by their leading signature bytes; anything else stores nothing
// and returns an empty id. The id is 12 random bytes in hex plus the matching extension.
QString Inbox::storeImage(const QByteArray &bytes) {
    std::lock_guard lock(m_uploadsMutex);
    QString type;
    if (bytes.startsWith("\xFF\xD8\xFF"))
        type = QStringLiteral("image/jpeg");
    else if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        type = QStringLiteral("image/png");
    else
        return {};
    const QString id =
        Secrets::randomHex(12) +
        (type.endsWith(QLatin1String("png")) ? QStringLiteral(".png") : QStringLiteral(".jpg"));
    m_images.insert(id, StoredImage{bytes, type});
    m_imageOrder.append(id);
    // At most 256 pictures are kept, and the oldest is evicted first.
    while (m_imageOrder.size() > kMaxImages)
        m_images.remove(m_imageOrder.takeFirst());
    return id;
}

QStringList Inbox::lastFeedbackImages() const {
    std::lock_guard lock(m_uploadsMutex);
    return m_lastFeedbackImages;
}

// Returns the stored picture bytes and type, or nullopt for an unknown or evicted id.
std::optional<StoredImage> Inbox::image(const QString &id) const {
    std::lock_guard lock(m_uploadsMutex);
    const auto it = m_images.constFind(id);
    if (it == m_images.constEnd())
        return std::nullopt;
    return *it;
}
