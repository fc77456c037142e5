/*
 * Keeps the development service's user accounts in memory and serves the account endpoints that
 * addRoutes registers. Each account is held by user id in m_accounts, and side tables map
 * lower-cased identifiers, invite codes, subscription keys, devices and tokens back to that id.
 * Retired accounts stay in m_accounts but byIdLocked hides them, so every lookup that passes
 * through it skips them. Handlers that hash or verify a password run that work inside unlocked(),
 * then fetch the account again by user id and check it still exists and is not retired, because
 * others may have changed the tables meanwhile.
 */
#include "Accounts.h"

#include "Inbox.h"
#include "Secrets.h"
#include "ServiceState.h"

#include <QRegularExpression>
#include <algorithm>

using namespace Service;

namespace {

// Returned both before and after hashing in onRegister, so a lost race for the same identifier
// gives the same answer as an identifier that was already taken.
constexpr int kCodeAlreadyRegistered = 50003;
// Upper bound on stored accounts, retired ones included; once reached, newcomerRefusalLocked
// refuses to create any more.
constexpr int kMaxAccounts = 100000;
// Once m_failedLogins holds more identifiers than this, the next login for an unseen identifier
// empties the whole table.
constexpr int kMaxTrackedLogins = 10000;
// A reset code older than this many seconds (ten minutes) is refused, even if it was never used.
constexpr int kCodeLifetimeSecs = 600;
// Minimum gap between two codes for one identifier: a request 58 s after the last one is refused,
// and one at 59 s goes through.
constexpr int kCodeResendSecs = 59;
// 36 symbols; issueTokenLocked draws 40 of them for each token.
const QString kTokenAlphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
const QString kLetters = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ");

} // namespace

// m_newDevices limits new devices per client address, at the rate set in the service options.
Accounts::Accounts(ServiceState &service)
    : m_service(service)
    , m_newDevices(service.options().newDevicesPerMinute) {}

// Only the renew route is registered through renewing(); its handler receives a newly made account
// instead of the caller's.
void Accounts::addRoutes(Routes &routes) {
    routes.renewing(QStringLiteral("/user/account/renew"), handlerOf(this, &Accounts::onRenew));
    routes.post(QStringLiteral("/user/account/check-is-registed"),
                handlerOf(this, &Accounts::onCheckRegistered));
    routes.post(QStringLiteral("/user/account/regist"), handlerOf(this, &Accounts::onRegister));
    routes.post(QStringLiteral("/user/account/login"), handlerOf(this, &Accounts::onLogin));
    routes.post(QStringLiteral("/user/account/fetch-email-code"), handlerOf(this, &Accounts::onFetchCode));
    routes.post(QStringLiteral("/user/account/reset-password"), handlerOf(this, &Accounts::onResetPassword));
    routes.post(QStringLiteral("/user/account/change-password"),
                handlerOf(this, &Accounts::onChangePassword));
}

// Empties every table, so user ids start again at 10001 and each client address gets its full
// device allowance back.
void Accounts::clearLocked() {
    m_accounts.clear();
    m_byIdentifier.clear();
    m_byInviteCode.clear();
    m_bySubscription.clear();
    m_deviceAccount.clear();
    m_tokens.clear();
    m_deviceToken.clear();
    m_codes.clear();
    m_lastCodes.clear();
    m_failedLogins.clear();
    m_nextUserId = 10001;
    m_newDevices.clear();
}

// Takes one unit of the caller address's allowance at the current time; false means the limit is
// used up.
bool Accounts::mayCreateDevice(const Call &call) {
    return m_newDevices.take(call.clientAddress, QDateTime::currentMSecsSinceEpoch());
}

// Error 10429 tells the client it has started too many new devices and should wait.
Reply Accounts::tooManyNewDevices() {
    return Reply::error(10429, QStringLiteral("新设备过多，请稍后再试"));
}

// An empty token is never looked up; a token whose account has been retired also yields nullptr,
// because the lookup goes through byIdLocked.
Account *Accounts::signedInLocked(const Call &call) const {
    if (call.token.isEmpty())
        return nullptr;
    const auto it = m_tokens.constFind(call.token);
    return it == m_tokens.constEnd() ? nullptr : byIdLocked(*it);
}

// An empty result means a new account may be made; otherwise the text is the refusal. The device
// id must be 1 to 128 characters of letters, digits and . _ : -.
QString Accounts::newcomerRefusalLocked(const Call &call) const {
    static const QRegularExpression deviceRe(QStringLiteral("^[A-Za-z0-9._:\\-]{1,128}$"));
    if (!deviceRe.match(call.deviceId).hasMatch())
        return QStringLiteral("缺少或无效的设备标识");
    if (m_accounts.size() >= kMaxAccounts)
        return QStringLiteral("服务繁忙，请稍后重试");
    return {};
}

// value() on a missing id gives an empty pointer, so unknown and retired ids both come back as
// nullptr.
Account *Accounts::byIdLocked(int userId) const {
    Account *a = m_accounts.value(userId).get();
    return a && !a->retired ? a : nullptr;
}

// Invite code and subscription key are drawn again until neither table holds them yet. Starting
// values come from the seed's new_account object, with defaults of level 1, 3 VIP days and 10240
// MB of flow. Seed messages marked read start out read. Each seed bill gets a time relative to
// now: _days_ago 2 and _hours_ago 3 give now − 2 days − 10800 s.
Account &Accounts::createAccountLocked(const QString &email, const QString &passwordHash, bool isDevice) {
    auto account = std::make_shared<Account>();
    account->userId = m_nextUserId++;
    account->email = email;
    account->isDevice = isDevice;
    account->passwordHash = passwordHash;
    do {
        account->inviteCode = Secrets::randomFrom(kLetters, 7);
    } while (m_byInviteCode.contains(account->inviteCode));
    do {
        account->subscriptionKey = Secrets::randomHex(16);
    } while (m_bySubscription.contains(account->subscriptionKey));
    const QJsonObject &seed = m_service.seed();
    const QJsonObject start = seed.value(QStringLiteral("new_account")).toObject();
    const qint64 now = nowSecs();
    account->level = start.value(QStringLiteral("level")).toInt(1);
    account->vipUntil = now + qint64(start.value(QStringLiteral("vip_days")).toDouble(3) * kDay);
    account->flowTotalMb = qint64(start.value(QStringLiteral("flow_total_mb")).toDouble(10240));
    account->flowUsedMb = qint64(start.value(QStringLiteral("flow_used_mb")).toDouble(0));
    account->balance = start.value(QStringLiteral("balance")).toDouble(0);
    for (const QJsonValue &m : seed.value(QStringLiteral("messages")).toArray())
        if (m.toObject().value(QStringLiteral("is_read")).toBool())
            account->read.insert(m.toObject().value(QStringLiteral("message_id")).toInt());
    for (const QJsonValue &b : seed.value(QStringLiteral("bills")).toArray()) {
        QJsonObject bill = b.toObject();
        const qint64 at = now - qint64(bill.value(QStringLiteral("_days_ago")).toDouble() * kDay) -
                          qint64(bill.value(QStringLiteral("_hours_ago")).toDouble() * 3600);
        bill.insert(QStringLiteral("time_insert_text"), timeText(at));
        account->bills.append(bill);
    }
    m_byIdentifier.insert(email.toLower(), account->userId);
    m_byInviteCode.insert(account->inviteCode, account->userId);
    m_bySubscription.insert(account->subscriptionKey, account->userId);
    m_accounts.insert(account->userId, account);
    return *account;
}

// Five letters with i, l and o left out, then five digits from 2 to 9. The raw text is kept next
// to its hash so userData can show it to the device user.
Accounts::TemporaryPassword Accounts::makeTemporaryPassword() const {
    const QString raw = Secrets::randomFrom(QStringLiteral("abcdefghjkmnpqrstuvwxyz"), 5) +
                        Secrets::randomFrom(QStringLiteral("23456789"), 5);
    return {raw, Secrets::hashPassword(raw, m_service.options().passwordHashIterations)};
}

// Retries the random label until no identifier holds it, then binds the device and logs the user
// agent, cut to 200 characters.
Account &Accounts::createDeviceAccountLocked(const QString &deviceId, const TemporaryPassword &password,
                                             const QString &userAgent) {
    // A device label that never collides with an e-mail or mobile identifier.
    QString label;
    do {
        label = QStringLiteral("device-") + Secrets::randomHex(4);
    } while (m_byIdentifier.contains(label));
    Account &account = createAccountLocked(label, password.hash, true);
    account.passwordRaw = password.raw;
    bindDeviceLocked(account, deviceId);
    m_service.logLine(
        QStringLiteral("new device account %1 (user %2) for %3")
            .arg(label)
            .arg(account.userId)
            .arg(userAgent.isEmpty() ? QStringLiteral("an unnamed client") : userAgent.left(200)));
    return account;
}

// The match ignores case because identifiers are stored lower-cased; a retired account's
// identifier finds nothing.
Account *Accounts::findByIdentifierLocked(const QString &identifier) const {
    const auto it = m_byIdentifier.constFind(identifier.toLower());
    if (it == m_byIdentifier.constEnd())
        return nullptr;
    return byIdLocked(*it);
}

// The device's earlier token is revoked only if it belongs to this same account. A token of
// another account stays valid, but the device then points at the new token.
QString Accounts::issueTokenLocked(Account &account, const QString &deviceId) {
    const QString token = Secrets::randomFrom(kTokenAlphabet, 40);
    m_tokens.insert(token, account.userId);
    account.tokens.insert(token);
    if (!deviceId.isEmpty()) {
        const QString old = m_deviceToken.value(deviceId);
        if (!old.isEmpty() && m_tokens.value(old) == account.userId && old != token) {
            m_tokens.remove(old); // one live token per account and device
            account.tokens.remove(old);
        }
        m_deviceToken.insert(deviceId, token);
    }
    return token;
}

// An example: a caller whose token already maps to this account gets that token back unchanged;
// any other caller gets a new token bound to its own device id.
QString Accounts::tokenForLocked(Account &account, const Call &call) {
    // A token goes only to the caller that holds it, or with a new session: never one of the
    // device's, since anyone can name a device.
    if (!call.token.isEmpty() && m_tokens.value(call.token) == account.userId)
        return call.token;
    return issueTokenLocked(account, call.deviceId);
}

// A device belongs to one account at a time: the previous owner loses it, looked up in m_accounts
// directly, so a retired owner loses it too.
void Accounts::bindDeviceLocked(Account &account, const QString &deviceId) {
    if (deviceId.isEmpty())
        return;
    const int previous = m_deviceAccount.value(deviceId);
    if (previous && previous != account.userId)
        if (Account *old = m_accounts.value(previous).get())
            old->devices.remove(deviceId);
    m_deviceAccount.insert(deviceId, account.userId);
    account.devices.insert(deviceId);
}

// Binding moves the caller's temporary account's remaining rights into the real account and
// retires it. The caller's, found by its token: the device's account is whichever account the
// device last started, and anyone can start one in its name.
void Accounts::mergeTemporaryLocked(Account &into, int callerId) {
    // Only a live device account other than the target can be merged; any other caller id leaves
    // everything as it was.
    Account *device = byIdLocked(callerId);
    if (!device || !device->isDevice || device->userId == into.userId)
        return;
    // Unused VIP time, unused flow (never below 0) and level carry over through grantLocked, so
    // the target keeps the higher of the two levels.
    const qint64 left = vipSeconds(*device);
    grantLocked(into, left, std::max<qint64>(0, device->flowTotalMb - device->flowUsedMb), device->level);
    // The bill is written only when some VIP time is left.
    if (left > 0)
        addBillLocked(into, QStringLiteral("临时账号权益合并"), left,
                      QStringLiteral("设备绑定，临时账号 %1 的剩余时长已合并").arg(device->email));
    into.balance += device->balance;
    // Retired accounts keep their invite code and subscription key entries, but lookups of those
    // go through byIdLocked and so find nothing.
    device->retired = true;
    for (const QString &t : std::as_const(device->tokens))
        m_tokens.remove(t);
    device->tokens.clear();
    // Frees the device label as an identifier; all of the device account's tokens were already
    // revoked just above.
    m_byIdentifier.remove(device->email.toLower());
}

// Every token except keepToken is revoked and every device except keepDevice is unbound. With both
// empty the account keeps no session and no device.
void Accounts::revokeOthersLocked(Account &account, const QString &keepToken, const QString &keepDevice) {
    for (const QString &t : std::as_const(account.tokens))
        if (t != keepToken)
            m_tokens.remove(t);
    account.tokens = keepToken.isEmpty() ? QSet<QString>() : QSet<QString>{keepToken};
    for (const QString &d : std::as_const(account.devices))
        if (d != keepDevice) {
            m_deviceAccount.remove(d);
            m_deviceToken.remove(d);
        }
    account.devices = keepDevice.isEmpty() ? QSet<QString>() : QSet<QString>{keepDevice};
}

// Time is added from whichever is later, the current expiry or now. An example: VIP that ran out
// yesterday plus 3 days ends in 3 days from now, while 2 days left plus 3 days gives 5. A negative
// flow grant is ignored, and the level is only ever raised.
void Accounts::grantLocked(Account &account, qint64 seconds, qint64 flowMb, int level) const {
    if (seconds > 0)
        account.vipUntil = std::max(account.vipUntil, nowSecs()) + seconds;
    account.flowTotalMb += std::max<qint64>(0, flowMb);
    account.level = std::max(account.level, level);
}

// Bills are prepended, so the list stays newest first; the time-change text and order-number text
// stay empty when there is nothing to show.
void Accounts::addBillLocked(Account &account, const QString &title, qint64 seconds,
                             const QString &description, const QString &orderNumber) const {
    QJsonObject bill{{QStringLiteral("title"), title},
                     {QStringLiteral("vip_time_change"), double(seconds)},
                     {QStringLiteral("vip_time_change_text"),
                      seconds > 0 ? QStringLiteral("+") + durationText(seconds) : QString()},
                     {QStringLiteral("time_insert_text"), timeText(nowSecs())},
                     {QStringLiteral("description"), description},
                     {QStringLiteral("order_id_text"),
                      orderNumber.isEmpty() ? QString() : QStringLiteral("订单号: ") + orderNumber}};
    account.bills.prepend(bill);
}

// The expired flag forces zero whatever vipUntil says.
qint64 Accounts::vipSeconds(const Account &account) const {
    if (account.flags.contains(QStringLiteral("expired")))
        return 0;
    return std::max<qint64>(0, account.vipUntil - nowSecs());
}

// Exhausted either by the admin flag or by real use going past the total.
bool Accounts::flowExhausted(const Account &account) const {
    return account.flags.contains(QStringLiteral("flow_exhausted")) ||
           account.flowUsedMb > account.flowTotalMb;
}

// Builds the account's user object; it may issue a token through tokenForLocked.
QJsonObject Accounts::userData(Account &account, const Call &call) {
    const qint64 left = vipSeconds(account);
    // When exhausted, reported use is at least 1024 MB over the total. For example, total 10240
    // and used 500 become 11264, so the remaining text shows 0.
    const qint64 used = flowExhausted(account) ? std::max(account.flowUsedMb, account.flowTotalMb + 1024)
                                               : account.flowUsedMb;
    const qint64 total = account.flowTotalMb;
    const QString vipText =
        left > 0 ? QStringLiteral("VIP到期时间: ") + timeText(nowSecs() + left) : QStringLiteral("VIP已到期");
    const QString leftText = gbText(std::max<qint64>(0, total - used));
    QString levelName;
    // Takes the name of the last seed product group whose level matches; with no match the name
    // stays empty.
    for (const QJsonValue &g : m_service.seed().value(QStringLiteral("product_group_list")).toArray())
        if (g.toObject().value(QStringLiteral("level")).toInt() == account.level)
            levelName = g.toObject().value(QStringLiteral("level_name")).toString();
    return {
        {QStringLiteral("token"), tokenForLocked(account, call)},
        {QStringLiteral("user_id"), account.userId},
        {QStringLiteral("email"), account.email},
        {QStringLiteral("password_raw"), account.passwordRaw},
        {QStringLiteral("is_temporary"), account.isDevice},
        {QStringLiteral("vip_level"), account.level},
        {QStringLiteral("vip_level_name"), levelName},
        {QStringLiteral("count_unread_message"), m_service.inbox().unreadCount(account)},
        {QStringLiteral("vip_time_seconds"), double(left)},
        {QStringLiteral("vip_time_text"), vipText},
        {QStringLiteral("flow_cycle_used"), double(used)},
        {QStringLiteral("flow_cycle_total"), double(total)},
        {QStringLiteral("flow_cycle_left_text"), QStringLiteral("剩余") + leftText},
        {QStringLiteral("flow_cycle_info_text"),
         QStringLiteral("本周期流量: 已用%1 / 共%2").arg(gbText(used), gbText(total))},
        {QStringLiteral("product_buy_text"),
         left > 0 ? QStringLiteral("续费VIP") : QStringLiteral("购买VIP")},
        {QStringLiteral("is_checked_in"), account.lastCheckInDay == dayKey(nowSecs())},
        {QStringLiteral("subscribe_link"), call.baseUrl + QStringLiteral("/sub/") + account.subscriptionKey},
        {QStringLiteral("invite_code"), account.inviteCode},
        {QStringLiteral("last_valid_email"), account.lastValidEmail},
        {QStringLiteral("balance"), account.balance},
        {QStringLiteral("hint_text_device"), QStringLiteral("%1台设备").arg(account.devices.size())},
    };
}

const Account *Accounts::bySubscriptionKeyLocked(const QString &key) const {
    const auto it = m_bySubscription.constFind(key);
    return it == m_bySubscription.constEnd() ? nullptr : byIdLocked(*it);
}

// ---- Admin ---------------------------------------------------------------------------------

QString Accounts::lastVerificationCode(const QString &account) const {
    // Keyed the same way onFetchCode stores codes, with spaces removed and lower-cased. Unlike
    // m_codes, this table keeps the code after a reset uses it.
    std::lock_guard lock(m_mutex);
    return m_lastCodes.value(withoutSpaces(account).toLower());
}

// Only the four flags listed here are accepted. The target is tried as a device id, then as an
// identifier, then as a numeric user id; the first and last of these read m_accounts directly, so
// they can also reach a retired account.
bool Accounts::setAccountFlag(const QString &target, const QString &flag, bool on) {
    static const QStringList known{QStringLiteral("abnormal"), QStringLiteral("expired"),
                                   QStringLiteral("flow_exhausted"), QStringLiteral("checkin_lose")};
    if (!known.contains(flag))
        return false;
    std::lock_guard lock(m_mutex);
    Account *account = nullptr;
    if (m_deviceAccount.contains(target))
        account = m_accounts.value(m_deviceAccount.value(target)).get();
    if (!account)
        account = findByIdentifierLocked(target);
    if (!account) {
        bool isNumber = false;
        const int id = target.toInt(&isNumber);
        if (isNumber)
            account = m_accounts.value(id).get();
    }
    if (!account)
        return false;
    if (on)
        account->flags.insert(flag);
    else
        account->flags.remove(flag);
    return true;
}

// ---- Endpoints -----------------------------------------------------------------------------

Reply Accounts::onRenew(const Call &call, Account &fresh) {
    // The reply is built with a copy of the call that carries the new token, so globalReply speaks
    // for the fresh account and not for the caller's old one.
    const QString token = issueTokenLocked(fresh, call.deviceId);
    Call asFresh = call;
    asFresh.token = token;
    return m_service.globalReply(fresh, asFresh, QStringLiteral("已为您生成全新账号"));
}

Reply Accounts::onCheckRegistered(const Call &call, Account &account) {
    const QString id = withoutSpaces(strParam(call.params, QStringLiteral("email")));
    if (id.isEmpty())
        return Reply::error(40010, QStringLiteral("请输入邮箱或手机号"));
    if (!isEmail(id) && !isMobile(id))
        return Reply::error(40011, QStringLiteral("邮箱或手机号格式不支持"));
    Q_UNUSED(account);
    Reply r;
    // The parsed invite code comes from the seed as is, not from the request.
    r.data = QJsonObject{{QStringLiteral("is_registed"), findByIdentifierLocked(id) != nullptr},
                         {QStringLiteral("parsed_invite_code"),
                          m_service.seed().value(QStringLiteral("parsed_invite_code")).toString()}};
    return r;
}

// The caller's id is taken at the start; the caller's own account matters only for the device
// merge further down.
Reply Accounts::onRegister(const Call &call, Account &caller) {
    const int callerId = caller.userId;
    const QString id = withoutSpaces(strParam(call.params, QStringLiteral("email"))).toLower();
    const QString password = strParam(call.params, QStringLiteral("password"));
    const QString invite = strParam(call.params, QStringLiteral("invite_code")).trimmed().toUpper();
    const QString bindDevice = strParam(call.params, QStringLiteral("device_id"));
    if (!isEmail(id) && !isMobile(id))
        return Reply::error(40011, QStringLiteral("邮箱或手机号格式不支持"));
    if (!passwordAcceptable(password))
        return Reply::error(40012, QStringLiteral("密码为6-24位，且至少包含数字、大小写字母、符号中的两种"));
    // A device_id parameter asks for a merge, so it must name the device that is making the call.
    if (!bindDevice.isEmpty() && bindDevice != call.deviceId)
        return Reply::error(40014, QStringLiteral("设备标识不符"));
    if (findByIdentifierLocked(id))
        return Reply::error(kCodeAlreadyRegistered, QStringLiteral("该账号已注册，请直接登录"));
    int inviter = 0;
    if (!invite.isEmpty()) {
        // An unknown invite code maps to 0, and 0 is never a user id.
        inviter = m_byInviteCode.value(invite);
        if (!inviter)
            return Reply::error(40013, QStringLiteral("邀请码无效"));
    }
    // Deriving the key takes a while: do it without holding everyone else up.
    const int iterations = m_service.options().passwordHashIterations;
    const QString hash = unlocked([&] { return Secrets::hashPassword(password, iterations); });
    // Checked again because another registration may have taken the identifier while the hash was
    // being made.
    if (findByIdentifierLocked(id))
        return Reply::error(kCodeAlreadyRegistered, QStringLiteral("该账号已注册，请直接登录"));
    Account &account = createAccountLocked(id, hash, false);
    account.lastValidEmail = isEmail(id) ? id : QString();
    // Inviter 0 finds no account; an inviter retired since the check is skipped. The reward
    // defaults to 3 days.
    if (Account *by = m_accounts.value(inviter).get(); by && !by->retired && by->userId != account.userId) {
        const qint64 secs =
            qint64(m_service.seed().value(QStringLiteral("invite_reward_days")).toDouble(3) * kDay);
        by->invites += 1;
        by->inviteSeconds += secs;
        grantLocked(*by, secs, 0, 0);
        addBillLocked(*by, QStringLiteral("邀请奖励"), secs,
                      QStringLiteral("好友 %1 通过您的邀请码注册").arg(id.left(3) + QStringLiteral("***")));
    }
    if (!bindDevice.isEmpty())
        mergeTemporaryLocked(account, callerId);
    bindDeviceLocked(account, call.deviceId);
    Call asNew = call;
    asNew.token = issueTokenLocked(account, call.deviceId);
    m_service.logLine(QStringLiteral("registered user %1").arg(account.userId));
    return m_service.globalReply(account, asNew, QStringLiteral("注册成功"));
}

Reply Accounts::onLogin(const Call &call, Account &caller) {
    const int callerId = caller.userId;
    const QString id = withoutSpaces(strParam(call.params, QStringLiteral("email"))).toLower();
    const QString password = strParam(call.params, QStringLiteral("password"));
    const QString bindDevice = strParam(call.params, QStringLiteral("device_id"));
    if (id.isEmpty() || password.isEmpty())
        return Reply::error(40015, QStringLiteral("请输入账号和密码"));
    if (!bindDevice.isEmpty() && bindDevice != call.deviceId)
        return Reply::error(40014, QStringLiteral("设备标识不符"));
    const qint64 now = nowSecs();
    // Any login attempt, even for an unknown identifier, leaves an entry in the table.
    if (m_failedLogins.size() > kMaxTrackedLogins && !m_failedLogins.contains(id))
        m_failedLogins.clear(); // a flood of made-up identifiers must not grow this without end
    QList<qint64> &failures = m_failedLogins[id];
    // Failures older than 600 s are dropped; ten failures within that window block the identifier
    // until the oldest one ages out.
    failures.erase(
        std::remove_if(failures.begin(), failures.end(), [now](qint64 t) { return t < now - 600; }),
        failures.end());
    if (failures.size() >= 10)
        return Reply::error(40017, QStringLiteral("密码错误次数过多，请10分钟后再试"));
    Account *found = findByIdentifierLocked(id);
    if (!found)
        return Reply::error(40016, QStringLiteral("账号不存在，请先注册"));
    const int userId = found->userId;
    const QString stored = found->passwordHash;
    const bool ok = unlocked([&] { return Secrets::verifyPassword(password, stored); });
    Account *account = m_accounts.value(userId).get();
    if (!account || account->retired)
        return Reply::error(40016, QStringLiteral("账号不存在，请先注册"));
    if (!ok) {
        // Looked up again by key and not through failures, since the table may have changed while
        // the lock was released.
        m_failedLogins[id].append(now);
        return Reply::error(40018, QStringLiteral("密码错误，请重新输入"));
    }
    // A successful login clears the identifier's failure history.
    m_failedLogins.remove(id);
    if (!bindDevice.isEmpty())
        mergeTemporaryLocked(*account, callerId);
    bindDeviceLocked(*account, call.deviceId);
    Call asUser = call;
    asUser.token = issueTokenLocked(*account, call.deviceId);
    return m_service.globalReply(*account, asUser, QStringLiteral("登录成功"));
}

Reply Accounts::onFetchCode(const Call &call, Account &) {
    const QString id = withoutSpaces(strParam(call.params, QStringLiteral("email"))).toLower();
    if (!isEmail(id) && !isMobile(id))
        return Reply::error(40011, QStringLiteral("邮箱或手机号格式不支持"));
    if (!findByIdentifierLocked(id))
        return Reply::error(40016, QStringLiteral("账号不存在，请先注册"));
    const qint64 now = nowSecs();
    const auto it = m_codes.constFind(id);
    // A new code replaces the ticket, so its wrong-attempt count starts again at zero.
    if (it != m_codes.constEnd() && now - it->sentAt < kCodeResendSecs)
        return Reply::error(40029, QStringLiteral("验证码发送过于频繁，请稍后再试"));
    CodeTicket ticket;
    ticket.code = Secrets::randomFrom(QStringLiteral("0123456789"), 6);
    ticket.sentAt = now;
    m_codes.insert(id, ticket);
    m_lastCodes.insert(id, ticket.code);
    // Stands in for the e-mail or text message a real service would send.
    m_service.logLine(QStringLiteral("verification code for %1: %2").arg(id, ticket.code));
    Reply r;
    r.message = QStringLiteral("验证码已发送，请注意查收");
    return r;
}

Reply Accounts::onResetPassword(const Call &call, Account &) {
    const QString id = withoutSpaces(strParam(call.params, QStringLiteral("email"))).toLower();
    const QString code = withoutSpaces(strParam(call.params, QStringLiteral("code")));
    const QString password = withoutSpaces(strParam(call.params, QStringLiteral("password_new")));
    Account *found = findByIdentifierLocked(id);
    if (!found)
        return Reply::error(40016, QStringLiteral("账号不存在，请先注册"));
    // The code's age is checked before its value, so an expired code is reported as expired even
    // when it matches.
    auto ticket = m_codes.find(id);
    if (ticket == m_codes.end() || nowSecs() - ticket->sentAt > kCodeLifetimeSecs)
        return Reply::error(40031, QStringLiteral("验证码已失效，请重新获取"));
    if (!Secrets::equalConstantTime(ticket->code, code)) {
        // The fifth wrong code deletes the ticket, and a new code must be fetched.
        if (++ticket->attempts >= 5) {
            m_codes.erase(ticket);
            return Reply::error(40031, QStringLiteral("验证码已失效，请重新获取"));
        }
        return Reply::error(40032, QStringLiteral("验证码错误"));
    }
    if (!passwordAcceptable(password))
        return Reply::error(40012, QStringLiteral("密码为6-24位，且至少包含数字、大小写字母、符号中的两种"));
    // Removed before the slow hashing step, so a code works only once even if the reset later
    // fails.
    m_codes.erase(ticket);
    const int userId = found->userId;
    const int iterations = m_service.options().passwordHashIterations;
    const QString hash = unlocked([&] { return Secrets::hashPassword(password, iterations); });
    Account *account = m_accounts.value(userId).get();
    if (!account || account->retired)
        return Reply::error(40016, QStringLiteral("账号不存在，请先注册"));
    account->passwordHash = hash;
    account->passwordRaw.clear();
    // A reset means the old password may be known to someone else: every other session ends.
    revokeOthersLocked(*account, QString(), QString());
    bindDeviceLocked(*account, call.deviceId);
    Call asUser = call;
    asUser.token = issueTokenLocked(*account, call.deviceId);
    return m_service.globalReply(*account, asUser, QStringLiteral("密码重置成功"));
}

// Unlike reset, change requires the old password and keeps the caller's session.
Reply Accounts::onChangePassword(const Call &call, Account &current) {
    const QString oldPassword = strParam(call.params, QStringLiteral("password_old"));
    const QString newPassword = strParam(call.params, QStringLiteral("password_new"));
    const bool unbind = boolParam(call.params, QStringLiteral("unbind_other_device")).value_or(false);
    if (oldPassword.isEmpty() || newPassword.isEmpty())
        return Reply::error(40019, QStringLiteral("请输入旧密码和新密码"));
    if (oldPassword == newPassword)
        return Reply::error(40020, QStringLiteral("新旧密码不能相同"));
    if (!passwordAcceptable(newPassword))
        return Reply::error(40012, QStringLiteral("密码为6-24位，且至少包含数字、大小写字母、符号中的两种"));
    const int userId = current.userId;
    const QString stored = current.passwordHash;
    const int iterations = m_service.options().passwordHashIterations;
    // The new hash is made only when the old password matches; otherwise hash stays empty and is
    // never stored.
    const auto [ok, hash] = unlocked([&] {
        const bool matches = Secrets::verifyPassword(oldPassword, stored);
        return std::pair(matches, matches ? Secrets::hashPassword(newPassword, iterations) : QString());
    });
    Account *account = m_accounts.value(userId).get();
    if (!account || account->retired)
        return Reply::error(40016, QStringLiteral("账号不存在，请先注册"));
    if (!ok)
        return Reply::error(40021, QStringLiteral("旧密码错误"));
    account->passwordHash = hash;
    account->passwordRaw.clear();
    // Taken before any revocation, so the token that is kept is the one returned.
    const QString token = tokenForLocked(*account, call);
    // With unbind_other_device only this token and this device remain; without it, other sessions
    // stay valid.
    if (unbind)
        revokeOthersLocked(*account, token, call.deviceId);
    Call asUser = call;
    asUser.token = token;
    return m_service.globalReply(*account, asUser, QStringLiteral("密码修改成功"));
}
