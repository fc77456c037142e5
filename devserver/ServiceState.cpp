#include "ServiceState.h"

#include "Secrets.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>

struct ServiceState::Account {
    int userId = 0;
    QString email;
    bool isDevice = false;
    bool retired = false;
    QString passwordRaw; // a temporary account's password, which the client shows its owner
    QString passwordHash;
    QString inviteCode;
    int level = 1;
    qint64 vipUntil = 0; // seconds since the epoch
    qint64 flowUsedMb = 0, flowTotalMb = 0;
    double balance = 0;
    QSet<int> collected;
    QSet<int> read;
    QList<QJsonObject> ownMessages; // newest first
    QList<QJsonObject> bills;       // newest first
    QString lastCheckInDay;
    int checkInDays = 0, invites = 0;
    qint64 checkInSeconds = 0, checkInFlowMb = 0, inviteSeconds = 0;
    QSet<QString> flags;
    QString lastValidEmail;
    int lastNodeId = 0;
    qint64 lastConnectAt = 0;
    QSet<QString> devices;
    QSet<QString> tokens;
};

struct ServiceState::Order {
    QString number;
    int userId = 0;
    int productId = 0, methodId = 0;
    QString productName;
    double amount = 0;
    int days = 0, level = 0;
    qint64 createdAt = 0, paidAt = 0;
    int payInMinutes = 15;
};

namespace {

constexpr int kCodeAbnormal = 30012;
constexpr int kCodeAlreadyRegistered = 50003;
constexpr qint64 kDay = 86400;
constexpr int kMaxAccounts = 100000;
constexpr int kMaxImages = 256;
constexpr int kMaxOrders = 100000;
constexpr int kMaxTrackedLogins = 10000;
constexpr int kCodeLifetimeSecs = 600;
constexpr int kCodeResendSecs = 59;
const QString kTokenAlphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
const QString kLetters = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ");

qint64 nowSecs() {
    return QDateTime::currentSecsSinceEpoch();
}

// Dates and times the users read are the service's local time, UTC+8.
QDateTime serviceTime(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs, QTimeZone(8 * 3600));
}

QString dayKey(qint64 secs) {
    return serviceTime(secs).toString(QStringLiteral("yyyy-MM-dd"));
}

QString timeText(qint64 secs) {
    return serviceTime(secs).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString gbText(qint64 mb) {
    return QString::number(double(mb) / 1024.0, 'f', 2) + QStringLiteral(" GB");
}

QString durationText(qint64 secs) {
    if (secs % kDay == 0)
        return QString::number(secs / kDay) + QStringLiteral("天");
    return QString::number(secs / 3600) + QStringLiteral("小时");
}

std::optional<qint64> intParam(const QJsonObject &params, const QString &key) {
    const QJsonValue v = params.value(key);
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::floor(d) != d || std::abs(d) > 9e15)
            return std::nullopt;
        return qint64(d);
    }
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    return std::nullopt;
}

QString strParam(const QJsonObject &params, const QString &key) {
    const QJsonValue v = params.value(key);
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 16);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return {};
}

std::optional<bool> boolParam(const QJsonObject &params, const QString &key) {
    const QJsonValue v = params.value(key);
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toDouble() != 0;
    if (v.isString()) {
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("1"))
            return true;
        if (s == QLatin1String("false") || s == QLatin1String("0"))
            return false;
    }
    return std::nullopt;
}

QString withoutSpaces(QString s) {
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

// The same rules the client's forms apply, so both sides agree on what an identifier is.
bool isEmail(const QString &s) {
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z0-9_]+([\\-\\+\\.][A-Za-z0-9_]+)*@[A-Za-z0-9_]+([\\-\\.][A-Za-z0-9_]+)*\\.[A-"
                       "Za-z0-9_]+([\\-\\.][A-Za-z0-9_]+)*$"));
    return s.size() <= 120 && re.match(s).hasMatch();
}

bool isMobile(const QString &s) {
    static const QRegularExpression re(QStringLiteral("^1[3456789][0-9]{9}$"));
    return re.match(s).hasMatch();
}

bool passwordAcceptable(const QString &p) {
    if (p.size() < 6 || p.size() > 24)
        return false;
    static const QRegularExpression classes[] = {
        QRegularExpression(QStringLiteral("[0-9]")), QRegularExpression(QStringLiteral("[a-z]")),
        QRegularExpression(QStringLiteral("[A-Z]")),
        QRegularExpression(QStringLiteral("[_|\\-+=*!@#$%^&().,?\\[\\]/<>]"))};
    int score = 0;
    for (const auto &re : classes)
        score += re.match(p).hasMatch() ? 1 : 0;
    return score >= 2;
}

// Members beginning with "_" in the seed are the service's own bookkeeping, never sent.
QJsonValue published(const QJsonValue &v, const QString &baseUrl) {
    if (v.isObject()) {
        QJsonObject out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!it.key().startsWith(QLatin1Char('_')))
                out.insert(it.key(), published(it.value(), baseUrl));
        return out;
    }
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue &e : v.toArray())
            out.append(published(e, baseUrl));
        return out;
    }
    if (v.isString() && v.toString().contains(QLatin1String("{base}")))
        return QString(v.toString()).replace(QLatin1String("{base}"), baseUrl);
    return v;
}

QString htmlEscape(const QString &s) {
    return s.toHtmlEscaped();
}

void writeLine(const QString &line) {
    const QByteArray bytes = (QStringLiteral("[devserver] ") + line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

void ServiceState::logLine(const QString &line) const {
    if (m_options.logRequests)
        writeLine(line);
}

QJsonObject Reply::envelope() const {
    QJsonObject o = extra;
    o.insert(QStringLiteral("code"), code);
    o.insert(QStringLiteral("message"), message);
    o.insert(QStringLiteral("data"), data);
    return o;
}

Reply Reply::error(int code, const QString &message) {
    Reply r;
    r.code = code;
    r.message = message;
    return r;
}

ServiceState::ServiceState(const DevServerOptions &options)
    : m_options(options) {
    buildRoutes();
}

void ServiceState::buildRoutes() {
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST");
    m_routes = {
        {QStringLiteral("/user/app"), {get, &ServiceState::onApp}},
        {QStringLiteral("/user/account/renew"), {get, &ServiceState::onRenew}},
        {QStringLiteral("/user/node/on-connect"), {post, &ServiceState::onConnect}},
        {QStringLiteral("/user/node/collect"), {post, &ServiceState::onCollect}},
        {QStringLiteral("/user/activity/check-in"), {post, &ServiceState::onCheckIn}},
        {QStringLiteral("/user/message/list"), {get, &ServiceState::onMessageList}},
        {QStringLiteral("/user/message/set-one-read"), {post, &ServiceState::onSetOneRead}},
        {QStringLiteral("/user/message/set-all-read"), {post, &ServiceState::onSetAllRead}},
        {QStringLiteral("/user/bill/list"), {get, &ServiceState::onBillList}},
        {QStringLiteral("/user/flow/get-overall-record"), {get, &ServiceState::onFlowRecord}},
        {QStringLiteral("/user/feedback/submit"), {post, &ServiceState::onFeedback}},
        {QStringLiteral("/user/order/create"), {post, &ServiceState::onOrderCreate}},
        {QStringLiteral("/user/order/detail"), {get, &ServiceState::onOrderDetail}},
        {QStringLiteral("/user/redeem/use"), {post, &ServiceState::onRedeem}},
        {QStringLiteral("/user/account/check-is-registed"), {post, &ServiceState::onCheckRegistered}},
        {QStringLiteral("/user/account/regist"), {post, &ServiceState::onRegister}},
        {QStringLiteral("/user/account/login"), {post, &ServiceState::onLogin}},
        {QStringLiteral("/user/account/fetch-email-code"), {post, &ServiceState::onFetchCode}},
        {QStringLiteral("/user/account/reset-password"), {post, &ServiceState::onResetPassword}},
        {QStringLiteral("/user/account/change-password"), {post, &ServiceState::onChangePassword}},
    };
}

bool ServiceState::load(QString *error) {
    QString path = m_options.seedFile;
    if (path.isEmpty())
        path = QStringLiteral(":/devserver/seed.json");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the seed %1").arg(path);
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(16 * 1024 * 1024), &parseError);
    if (!doc.isObject()) {
        *error = QStringLiteral("the seed %1 is not a JSON object: %2").arg(path, parseError.errorString());
        return false;
    }
    const QJsonObject seed = doc.object();
    for (const char *key : {"node_group_list", "product_group_list", "faq_group_list", "messages", "bills"}) {
        if (!seed.value(QLatin1String(key)).isArray()) {
            *error = QStringLiteral("the seed %1 has no list \"%2\"").arg(path, QLatin1String(key));
            return false;
        }
    }
    std::lock_guard lock(m_mutex);
    m_seed = seed;
    clearLocked();
    return true;
}

void ServiceState::reset() {
    std::lock_guard lock(m_mutex);
    clearLocked();
}

void ServiceState::clearLocked() {
    m_accounts.clear();
    m_byIdentifier.clear();
    m_byInviteCode.clear();
    m_deviceAccount.clear();
    m_tokens.clear();
    m_deviceToken.clear();
    m_orders.clear();
    m_codes.clear();
    m_lastCodes.clear();
    m_failedLogins.clear();
    m_redeemed.clear();
    m_images.clear();
    m_imageOrder.clear();
    m_nextUserId = 10001;
    m_nextMessageId = 100001;
}

bool ServiceState::hasEndpoint(const QString &path) const {
    return m_routes.contains(path);
}

Reply ServiceState::handle(const Call &call) {
    const auto route = m_routes.constFind(call.path);
    if (route == m_routes.constEnd())
        return Reply::error(404, QStringLiteral("接口不存在"));
    if (route->method != call.method)
        return Reply::error(405, QStringLiteral("请求方法不支持"));
    std::unique_lock lock(m_mutex);
    QString error;
    Account *account = resolveLocked(call, &error);
    if (!account && error.isEmpty()) {
        // First contact of this device: make its temporary account, hashing outside the lock.
        lock.unlock();
        const TemporaryPassword password = makeTemporaryPassword();
        lock.lock();
        account = resolveLocked(call, &error);
        if (!account && error.isEmpty())
            account = &createDeviceAccountLocked(call.deviceId, password, call.userAgent);
    }
    if (!account)
        return Reply::error(10401, error);
    // Login and password checks derive keys for a noticeable time; they release the lock themselves.
    return (this->*(route->handler))(call, *account);
}

// The caller is the account of its login token; without a valid one, the account of its device.
// Null with an empty error: a device seen for the first time.
ServiceState::Account *ServiceState::resolveLocked(const Call &call, QString *error) {
    if (!call.token.isEmpty()) {
        const auto it = m_tokens.constFind(call.token);
        if (it != m_tokens.constEnd()) {
            Account *a = m_accounts.value(*it).get();
            if (a && !a->retired)
                return a;
        }
    }
    static const QRegularExpression deviceRe(QStringLiteral("^[A-Za-z0-9._:\\-]{1,128}$"));
    if (!deviceRe.match(call.deviceId).hasMatch()) {
        *error = QStringLiteral("缺少或无效的设备标识");
        return nullptr;
    }
    const auto it = m_deviceAccount.constFind(call.deviceId);
    if (it != m_deviceAccount.constEnd()) {
        Account *a = m_accounts.value(*it).get();
        if (a && !a->retired)
            return a;
    }
    if (m_accounts.size() >= kMaxAccounts)
        *error = QStringLiteral("服务繁忙，请稍后重试");
    return nullptr; // unknown device: the caller creates its account
}

ServiceState::Account &ServiceState::createAccountLocked(const QString &email, const QString &passwordHash,
                                                         bool isDevice) {
    auto account = std::make_shared<Account>();
    account->userId = m_nextUserId++;
    account->email = email;
    account->isDevice = isDevice;
    account->passwordHash = passwordHash;
    do {
        account->inviteCode = Secrets::randomFrom(kLetters, 7);
    } while (m_byInviteCode.contains(account->inviteCode));
    const QJsonObject start = m_seed.value(QStringLiteral("new_account")).toObject();
    const qint64 now = nowSecs();
    account->level = start.value(QStringLiteral("level")).toInt(1);
    account->vipUntil = now + qint64(start.value(QStringLiteral("vip_days")).toDouble(3) * kDay);
    account->flowTotalMb = qint64(start.value(QStringLiteral("flow_total_mb")).toDouble(10240));
    account->flowUsedMb = qint64(start.value(QStringLiteral("flow_used_mb")).toDouble(0));
    account->balance = start.value(QStringLiteral("balance")).toDouble(0);
    for (const QJsonValue &m : m_seed.value(QStringLiteral("messages")).toArray())
        if (m.toObject().value(QStringLiteral("is_read")).toBool())
            account->read.insert(m.toObject().value(QStringLiteral("message_id")).toInt());
    for (const QJsonValue &b : m_seed.value(QStringLiteral("bills")).toArray()) {
        QJsonObject bill = b.toObject();
        const qint64 at = now - qint64(bill.value(QStringLiteral("_days_ago")).toDouble() * kDay) -
                          qint64(bill.value(QStringLiteral("_hours_ago")).toDouble() * 3600);
        bill.insert(QStringLiteral("time_insert_text"), timeText(at));
        account->bills.append(bill);
    }
    m_byIdentifier.insert(email.toLower(), account->userId);
    m_byInviteCode.insert(account->inviteCode, account->userId);
    m_accounts.insert(account->userId, account);
    return *account;
}

ServiceState::ServiceState::TemporaryPassword ServiceState::makeTemporaryPassword() const {
    const QString raw = Secrets::randomFrom(QStringLiteral("abcdefghjkmnpqrstuvwxyz"), 5) +
                        Secrets::randomFrom(QStringLiteral("23456789"), 5);
    return {raw, Secrets::hashPassword(raw, m_options.passwordHashIterations)};
}

ServiceState::Account &ServiceState::createDeviceAccountLocked(const QString &deviceId,
                                                               const TemporaryPassword &password,
                                                               const QString &userAgent) {
    // A device label that never collides with an e-mail or mobile identifier.
    QString label;
    do {
        label = QStringLiteral("device-") + Secrets::randomHex(4);
    } while (m_byIdentifier.contains(label));
    Account &account = createAccountLocked(label, password.hash, true);
    account.passwordRaw = password.raw;
    bindDeviceLocked(account, deviceId);
    logLine(QStringLiteral("new device account %1 (user %2) for %3")
                .arg(label)
                .arg(account.userId)
                .arg(userAgent.isEmpty() ? QStringLiteral("an unnamed client") : userAgent.left(200)));
    return account;
}

ServiceState::Account *ServiceState::findByIdentifierLocked(const QString &identifier) {
    const auto it = m_byIdentifier.constFind(identifier.toLower());
    if (it == m_byIdentifier.constEnd())
        return nullptr;
    Account *a = m_accounts.value(*it).get();
    return a && !a->retired ? a : nullptr;
}

QString ServiceState::issueTokenLocked(Account &account, const QString &deviceId) {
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

QString ServiceState::tokenForLocked(Account &account, const Call &call) {
    if (!call.token.isEmpty() && m_tokens.value(call.token) == account.userId)
        return call.token;
    const QString known = m_deviceToken.value(call.deviceId);
    if (!known.isEmpty() && m_tokens.value(known) == account.userId)
        return known;
    return issueTokenLocked(account, call.deviceId);
}

void ServiceState::bindDeviceLocked(Account &account, const QString &deviceId) {
    if (deviceId.isEmpty())
        return;
    const int previous = m_deviceAccount.value(deviceId);
    if (previous && previous != account.userId)
        if (Account *old = m_accounts.value(previous).get())
            old->devices.remove(deviceId);
    m_deviceAccount.insert(deviceId, account.userId);
    account.devices.insert(deviceId);
}

// Binding moves a temporary account's remaining rights into the real account and retires it.
void ServiceState::mergeDeviceAccountLocked(Account &into, const QString &deviceId) {
    Account *device = m_accounts.value(m_deviceAccount.value(deviceId)).get();
    if (!device || !device->isDevice || device->retired || device->userId == into.userId)
        return;
    const qint64 left = vipSeconds(*device);
    grantLocked(into, left, std::max<qint64>(0, device->flowTotalMb - device->flowUsedMb), device->level);
    if (left > 0)
        addBillLocked(into, QStringLiteral("临时账号权益合并"), left,
                      QStringLiteral("设备绑定，临时账号 %1 的剩余时长已合并").arg(device->email));
    into.balance += device->balance;
    device->retired = true;
    for (const QString &t : std::as_const(device->tokens))
        m_tokens.remove(t);
    device->tokens.clear();
    m_byIdentifier.remove(device->email.toLower());
}

void ServiceState::revokeOthersLocked(Account &account, const QString &keepToken, const QString &keepDevice) {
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

void ServiceState::grantLocked(Account &account, qint64 seconds, qint64 flowMb, int level) {
    if (seconds > 0)
        account.vipUntil = std::max(account.vipUntil, nowSecs()) + seconds;
    account.flowTotalMb += std::max<qint64>(0, flowMb);
    account.level = std::max(account.level, level);
}

void ServiceState::addBillLocked(Account &account, const QString &title, qint64 seconds,
                                 const QString &description, const QString &orderNumber) {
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

qint64 ServiceState::vipSeconds(const Account &account) const {
    if (account.flags.contains(QStringLiteral("expired")))
        return 0;
    return std::max<qint64>(0, account.vipUntil - nowSecs());
}

bool ServiceState::flowExhausted(const Account &account) const {
    return account.flags.contains(QStringLiteral("flow_exhausted")) ||
           account.flowUsedMb > account.flowTotalMb;
}

QJsonObject ServiceState::findNodeLocked(int nodeId) const {
    for (const QJsonValue &g : m_seed.value(QStringLiteral("node_group_list")).toArray())
        for (const QJsonValue &n : g.toObject().value(QStringLiteral("node_list")).toArray())
            if (n.toObject().value(QStringLiteral("node_id")).toInt() == nodeId)
                return n.toObject();
    return {};
}

QJsonArray ServiceState::nodeGroups(const Account &account) const {
    const bool noTime = vipSeconds(account) <= 0;
    const bool exhausted = flowExhausted(account);
    QJsonArray groups;
    for (const QJsonValue &gv : m_seed.value(QStringLiteral("node_group_list")).toArray()) {
        QJsonObject group = gv.toObject();
        const bool demo = group.value(QStringLiteral("_demo_node")).toBool();
        QJsonArray nodes;
        for (const QJsonValue &nv : group.value(QStringLiteral("node_list")).toArray()) {
            QJsonObject node = nv.toObject();
            if (demo) {
                node.insert(QStringLiteral("server_ip"), m_options.nodeHost);
                node.insert(QStringLiteral("server_port"), m_options.nodePort);
                node.insert(QStringLiteral("password"), m_options.nodePassword);
                node.insert(QStringLiteral("ssl_sni"),
                            m_options.nodeSni.isEmpty() ? m_options.nodeHost : m_options.nodeSni);
            }
            const int minLevel = node.value(QStringLiteral("_min_level")).toInt();
            const double rate = node.value(QStringLiteral("flow_calc_rate")).toDouble();
            QString status = node.value(QStringLiteral("_fixed_status")).toString();
            if (status.isEmpty()) {
                if (noTime && minLevel > 0)
                    status = QStringLiteral("BAN_NO_TIME");
                else if (account.level < minLevel)
                    status = QStringLiteral("BAN_LOW_LEVEL");
                else if (exhausted && rate > 0)
                    status = QStringLiteral("BAN_FLOW_EXHAUST");
                else
                    status = QStringLiteral("NORMAL");
            }
            node.insert(QStringLiteral("connect_status"), status);
            node.insert(QStringLiteral("is_collected"),
                        account.collected.contains(node.value(QStringLiteral("node_id")).toInt()));
            nodes.append(node);
        }
        group.insert(QStringLiteral("node_list"), nodes);
        groups.append(group);
    }
    return groups;
}

QJsonArray ServiceState::messagesOf(const Account &account) const {
    QJsonArray out;
    const qint64 now = nowSecs();
    for (const QJsonObject &m : account.ownMessages) {
        QJsonObject row = m;
        row.insert(QStringLiteral("is_read"),
                   account.read.contains(m.value(QStringLiteral("message_id")).toInt()));
        out.append(row);
    }
    for (const QJsonValue &v : m_seed.value(QStringLiteral("messages")).toArray()) {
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
int ServiceState::unreadCount(const Account &account) const {
    int n = 0;
    for (const QJsonObject &m : account.ownMessages)
        n += account.read.contains(m.value(QStringLiteral("message_id")).toInt()) ? 0 : 1;
    for (const QJsonValue &v : m_seed.value(QStringLiteral("messages")).toArray())
        n += account.read.contains(v.toObject().value(QStringLiteral("message_id")).toInt()) ? 0 : 1;
    return n;
}

QJsonObject ServiceState::topUnread(const Account &account) const {
    QJsonObject found;
    for (const QJsonObject &m : account.ownMessages)
        if (!account.read.contains(m.value(QStringLiteral("message_id")).toInt())) {
            found = m;
            break;
        }
    if (found.isEmpty())
        for (const QJsonValue &v : m_seed.value(QStringLiteral("messages")).toArray())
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

QJsonObject ServiceState::userData(Account &account, const Call &call) {
    const qint64 left = vipSeconds(account);
    const qint64 used = flowExhausted(account) ? std::max(account.flowUsedMb, account.flowTotalMb + 1024)
                                               : account.flowUsedMb;
    const qint64 total = account.flowTotalMb;
    const QString vipText =
        left > 0 ? QStringLiteral("VIP到期时间: ") + timeText(nowSecs() + left) : QStringLiteral("VIP已到期");
    const QString leftText = gbText(std::max<qint64>(0, total - used));
    QString levelName;
    for (const QJsonValue &g : m_seed.value(QStringLiteral("product_group_list")).toArray())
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
        {QStringLiteral("count_unread_message"), unreadCount(account)},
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
        {QStringLiteral("subscribe_link"), call.baseUrl + QStringLiteral("/sub/") + subscriptionKey(account)},
        {QStringLiteral("invite_code"), account.inviteCode},
        {QStringLiteral("last_valid_email"), account.lastValidEmail},
        {QStringLiteral("balance"), account.balance},
        {QStringLiteral("hint_text_device"), QStringLiteral("%1台设备").arg(account.devices.size())},
    };
}

QString ServiceState::subscriptionKey(const Account &account) const {
    return account.inviteCode.toLower() + QString::number(account.userId);
}

QString ServiceState::subscription(const QString &key) const {
    std::lock_guard lock(m_mutex);
    for (const auto &account : m_accounts) {
        if (account->retired || subscriptionKey(*account) != key)
            continue;
        QStringList lines;
        for (const QJsonValue &g : nodeGroups(*account))
            for (const QJsonValue &nv : g.toObject().value(QStringLiteral("node_list")).toArray()) {
                const QJsonObject n = nv.toObject();
                if (n.value(QStringLiteral("connect_status")).toString() != QLatin1String("NORMAL"))
                    continue;
                lines << QStringLiteral("trojan://%1@%2:%3?sni=%4#%5")
                             .arg(QString::fromLatin1(QUrl::toPercentEncoding(
                                      n.value(QStringLiteral("password")).toString())),
                                  n.value(QStringLiteral("server_ip")).toString())
                             .arg(n.value(QStringLiteral("server_port")).toInt())
                             .arg(QString::fromLatin1(
                                      QUrl::toPercentEncoding(n.value(QStringLiteral("ssl_sni")).toString())),
                                  QString::fromLatin1(
                                      QUrl::toPercentEncoding(n.value(QStringLiteral("name")).toString())));
            }
        return lines.join(QLatin1Char('\n'));
    }
    return {};
}

QJsonObject ServiceState::globalData(Account &account, const Call &call) {
    QJsonObject texts = m_seed.value(QStringLiteral("app_image_text_data")).toObject();
    texts.insert(QStringLiteral("server_time"), timeText(nowSecs()));
    QJsonObject links = m_seed.value(QStringLiteral("page_link_data")).toObject();
    links.insert(QStringLiteral("api_alt"), m_options.apiUrl2.isEmpty() ? call.baseUrl : m_options.apiUrl2);
    QJsonObject data{
        {QStringLiteral("user_data"), userData(account, call)},
        {QStringLiteral("ui_visible_data"), m_seed.value(QStringLiteral("ui_visible_data"))},
        {QStringLiteral("page_link_data"), links},
        {QStringLiteral("app_image_text_data"), texts},
        {QStringLiteral("enum_data"), m_seed.value(QStringLiteral("enum_data"))},
        {QStringLiteral("node_group_list"), nodeGroups(account)},
        {QStringLiteral("product_group_list"), m_seed.value(QStringLiteral("product_group_list"))},
        {QStringLiteral("faq_group_list"), m_seed.value(QStringLiteral("faq_group_list"))},
        {QStringLiteral("unread_message_data"), topUnread(account)},
        {QStringLiteral("app_version_data"), m_seed.value(QStringLiteral("app_version_data"))},
        {QStringLiteral("app_title"), m_seed.value(QStringLiteral("app_title"))},
    };
    return published(data, call.baseUrl).toObject();
}

Reply ServiceState::globalReply(Account &account, const Call &call, const QString &message) {
    Reply r;
    r.data = globalData(account, call);
    r.message = message;
    if (account.flags.contains(QStringLiteral("abnormal"))) {
        r.code = kCodeAbnormal;
        r.message = QStringLiteral("账号异常，请联系客服");
    }
    return r;
}

// ---- Endpoints -----------------------------------------------------------------------------

Reply ServiceState::onApp(const Call &call, Account &account) {
    return globalReply(account, call, QString());
}

Reply ServiceState::onRenew(const Call &call, Account &) {
    m_mutex.unlock();
    const TemporaryPassword password = makeTemporaryPassword();
    m_mutex.lock();
    Account &fresh = createDeviceAccountLocked(call.deviceId, password, call.userAgent);
    const QString token = issueTokenLocked(fresh, call.deviceId);
    Call asFresh = call;
    asFresh.token = token;
    return globalReply(fresh, asFresh, QStringLiteral("已为您生成全新账号"));
}

Reply ServiceState::onConnect(const Call &call, Account &account) {
    const auto nodeId = intParam(call.params, QStringLiteral("node_id"));
    if (!nodeId || *nodeId <= 0)
        return Reply::error(40050, QStringLiteral("缺少节点参数"));
    if (findNodeLocked(int(*nodeId)).isEmpty())
        return Reply::error(40051, QStringLiteral("节点不存在"));
    account.lastNodeId = int(*nodeId);
    account.lastConnectAt = nowSecs();
    return {};
}

Reply ServiceState::onCollect(const Call &call, Account &account) {
    const auto nodeId = intParam(call.params, QStringLiteral("node_id"));
    if (!nodeId || *nodeId <= 0)
        return Reply::error(40050, QStringLiteral("缺少节点参数"));
    if (findNodeLocked(int(*nodeId)).isEmpty())
        return Reply::error(40051, QStringLiteral("节点不存在"));
    const int id = int(*nodeId);
    const bool nowCollected = !account.collected.contains(id);
    if (nowCollected)
        account.collected.insert(id);
    else
        account.collected.remove(id);
    Reply r =
        globalReply(account, call, nowCollected ? QStringLiteral("收藏成功") : QStringLiteral("已取消收藏"));
    QJsonObject data = r.data.toObject();
    data.insert(QStringLiteral("current_item_is_collected"), nowCollected);
    r.data = data;
    return r;
}

Reply ServiceState::onCheckIn(const Call &call, Account &account) {
    const QString today = dayKey(nowSecs());
    if (account.lastCheckInDay == today)
        return Reply::error(40030, QStringLiteral("今天已签到，明天再来吧~"));
    account.lastCheckInDay = today;
    account.checkInDays += 1;
    if (account.flags.contains(QStringLiteral("checkin_lose"))) {
        addBillLocked(account, QStringLiteral("每日签到"), 0, QStringLiteral("本次签到没获得奖励"));
        return globalReply(account, call, QStringLiteral("签到成功，很遗憾本次没获得奖励，明天再来吧~"));
    }
    const QJsonObject prize = m_seed.value(QStringLiteral("check_in")).toObject();
    const qint64 secs = qint64(prize.value(QStringLiteral("hours")).toDouble(24) * 3600);
    const qint64 flow = qint64(prize.value(QStringLiteral("flow_mb")).toDouble(1024));
    grantLocked(account, secs, flow, 0);
    account.checkInSeconds += secs;
    account.checkInFlowMb += flow;
    const QString what = QStringLiteral("%1VIP时长和%2流量").arg(durationText(secs), gbText(flow));
    addBillLocked(account, QStringLiteral("每日签到"), secs, QStringLiteral("签到获得") + what);
    return globalReply(account, call, QStringLiteral("签到成功，获得") + what);
}

namespace {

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

QJsonArray slice(const QJsonArray &rows, int offset, int limit) {
    QJsonArray out;
    for (int i = offset; i < rows.size() && i < offset + limit; ++i)
        out.append(rows.at(i));
    return out;
}

} // namespace

Reply ServiceState::onMessageList(const Call &call, Account &account) {
    Reply refusal;
    const auto page = pageOf(call.params, &refusal);
    if (!page)
        return refusal;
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

Reply ServiceState::onSetOneRead(const Call &call, Account &account) {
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

Reply ServiceState::onSetAllRead(const Call &, Account &account) {
    for (const QJsonValue &m : messagesOf(account))
        account.read.insert(m.toObject().value(QStringLiteral("message_id")).toInt());
    Reply r;
    r.message = QStringLiteral("已全部设为已读");
    r.data = QJsonObject{{QStringLiteral("count_unread_message"), 0},
                         {QStringLiteral("unread_message_data"), QJsonObject()}};
    return r;
}

Reply ServiceState::onBillList(const Call &call, Account &account) {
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

Reply ServiceState::onFlowRecord(const Call &, Account &) {
    const QJsonObject seed = m_seed.value(QStringLiteral("flow_records")).toObject();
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

Reply ServiceState::onFeedback(const Call &call, Account &account) {
    const QString type = strParam(call.params, QStringLiteral("feedback_type"));
    const QJsonObject types = m_seed.value(QStringLiteral("enum_data"))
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
    const int id = m_nextMessageId++;
    account.ownMessages.prepend(QJsonObject{
        {QStringLiteral("message_id"), id},
        {QStringLiteral("title"), QStringLiteral("反馈已收到")},
        {QStringLiteral("content"),
         QStringLiteral("您的反馈（%1）已收到，客服会尽快处理并回复您。").arg(types.value(type).toString())},
        {QStringLiteral("time_insert_text"), timeText(nowSecs())}});
    logLine(QStringLiteral("feedback from user %1: type %2, %3 characters, %4 images")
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

Reply ServiceState::onOrderCreate(const Call &call, Account &account) {
    const auto productId = intParam(call.params, QStringLiteral("product_id"));
    const auto methodId = intParam(call.params, QStringLiteral("payment_method_id"));
    if (!productId || !methodId)
        return Reply::error(40090, QStringLiteral("缺少商品或支付方式"));
    QJsonObject product, method;
    int level = 0;
    for (const QJsonValue &g : m_seed.value(QStringLiteral("product_group_list")).toArray())
        for (const QJsonValue &p : g.toObject().value(QStringLiteral("product_list")).toArray())
            if (p.toObject().value(QStringLiteral("product_id")).toInt() == *productId) {
                product = p.toObject();
                level = g.toObject().value(QStringLiteral("level")).toInt();
            }
    for (const QJsonValue &m : product.value(QStringLiteral("payment_method_list")).toArray())
        if (m.toObject().value(QStringLiteral("payment_method_id")).toInt() == *methodId)
            method = m.toObject();
    if (product.isEmpty() || method.isEmpty())
        return Reply::error(40091, QStringLiteral("商品或支付方式不存在"));
    if (m_orders.size() >= kMaxOrders)
        return Reply::error(40095, QStringLiteral("服务繁忙，请稍后重试"));

    auto order = std::make_shared<Order>();
    order->number = QStringLiteral("P") + serviceTime(nowSecs()).toString(QStringLiteral("yyyyMMddHHmmss")) +
                    Secrets::randomFrom(QStringLiteral("0123456789"), 6);
    order->userId = account.userId;
    order->productId = int(*productId);
    order->methodId = int(*methodId);
    order->productName = product.value(QStringLiteral("name")).toString();
    const double rate = method.value(QStringLiteral("discount_rate")).toDouble(1);
    order->amount = std::round(product.value(QStringLiteral("price_current")).toDouble() * rate * 100) / 100;
    order->days = product.value(QStringLiteral("contain_vip_days")).toInt();
    order->level = level;
    order->createdAt = nowSecs();
    order->payInMinutes = method.value(QStringLiteral("_pay_in_minutes")).toInt(15);
    const QJsonObject orderJson{{QStringLiteral("order_number"), order->number},
                                {QStringLiteral("amount"), order->amount},
                                {QStringLiteral("product_name"), order->productName}};

    const QString kind = method.value(QStringLiteral("_kind")).toString();
    if (kind == QLatin1String("balance")) {
        Reply r;
        if (account.balance + 1e-9 < order->amount) {
            r = Reply::error(40092, QStringLiteral("账户余额不足，请选择其他支付方式"));
            r.extra.insert(QStringLiteral("exception_data"),
                           QJsonObject{{QStringLiteral("is_balance_bought"), false}});
            return r;
        }
        account.balance = std::round((account.balance - order->amount) * 100) / 100;
        m_orders.insert(order->number, order);
        markOrderPaidLocked(*order);
        r.message = QStringLiteral("已使用余额支付，获得%1天VIP").arg(order->days);
        r.extra.insert(QStringLiteral("exception_data"),
                       QJsonObject{{QStringLiteral("is_balance_bought"), true}});
        r.data = QJsonObject{{QStringLiteral("order"), orderJson}};
        return r;
    }
    m_orders.insert(order->number, order);
    const bool qr = method.value(QStringLiteral("force_mobile")).toBool();
    Reply r;
    r.message = QStringLiteral("订单已创建，请在%1分钟内完成支付").arg(order->payInMinutes);
    r.data =
        QJsonObject{{QStringLiteral("order"), orderJson},
                    {QStringLiteral("jump_target"), call.baseUrl + QStringLiteral("/pay/") + order->number},
                    {QStringLiteral("jump_type"),
                     method.value(QStringLiteral("_jump_type")).toString(QStringLiteral("OUT_APP_WEB_URL"))},
                    {QStringLiteral("force_mobile"), qr},
                    {QStringLiteral("pay_in_minutes"), order->payInMinutes},
                    {QStringLiteral("qr_embed_name"),
                     qr ? method.value(QStringLiteral("_qr_embed_name")).toString() : QString()}};
    return r;
}

void ServiceState::markOrderPaidLocked(Order &order) {
    if (order.paidAt > 0)
        return;
    order.paidAt = nowSecs();
    Account *account = m_accounts.value(order.userId).get();
    if (!account)
        return;
    grantLocked(*account, qint64(order.days) * kDay, 0, order.level);
    addBillLocked(*account, QStringLiteral("购买套餐"), qint64(order.days) * kDay,
                  QStringLiteral("购买「%1」，支付%2元").arg(order.productName).arg(order.amount),
                  order.number);
}

Reply ServiceState::onOrderDetail(const Call &call, Account &account) {
    const QString number = strParam(call.params, QStringLiteral("order_number")).trimmed();
    if (number.isEmpty())
        return Reply::error(40093, QStringLiteral("缺少订单号"));
    const auto order = m_orders.value(number);
    if (!order || order->userId != account.userId)
        return Reply::error(40094, QStringLiteral("订单不存在"));
    const bool expired = !order->paidAt && nowSecs() > order->createdAt + order->payInMinutes * 60;
    Reply r;
    r.message = order->paidAt ? QStringLiteral("支付成功，已为您开通%1天VIP").arg(order->days) : QString();
    r.data = QJsonObject{{QStringLiteral("order_number"), order->number},
                         {QStringLiteral("amount"), order->amount},
                         {QStringLiteral("product_name"), order->productName},
                         {QStringLiteral("status"),
                          order->paidAt ? QStringLiteral("PAID")
                                        : (expired ? QStringLiteral("EXPIRED") : QStringLiteral("UNPAID"))},
                         {QStringLiteral("time_pay_succeed"), double(order->paidAt)}};
    return r;
}

Reply ServiceState::onRedeem(const Call &call, Account &account) {
    const QString code = withoutSpaces(strParam(call.params, QStringLiteral("redeem_code")));
    if (code.size() < 10 || code.size() > 16)
        return Reply::error(40040, QStringLiteral("兑换码为10~16个字符"));
    QJsonObject found;
    for (const QJsonValue &v : m_seed.value(QStringLiteral("redeem_codes")).toArray())
        if (Secrets::equalConstantTime(v.toObject().value(QStringLiteral("code")).toString().toUpper(),
                                       code.toUpper()))
            found = v.toObject();
    if (found.isEmpty())
        return Reply::error(40041, QStringLiteral("兑换码无效或已过期"));
    const QString key = found.value(QStringLiteral("code")).toString().toUpper();
    QSet<int> &users = m_redeemed[key];
    if (users.contains(account.userId) ||
        (found.value(QStringLiteral("single_use")).toBool() && !users.isEmpty()))
        return Reply::error(40042, QStringLiteral("兑换码已被使用"));
    users.insert(account.userId);
    const qint64 secs = qint64(found.value(QStringLiteral("days")).toDouble() * kDay);
    const qint64 flow = qint64(found.value(QStringLiteral("flow_mb")).toDouble());
    grantLocked(account, secs, flow, found.value(QStringLiteral("level")).toInt());
    QString what = secs > 0 ? durationText(secs) + QStringLiteral("VIP时长") : QString();
    if (flow > 0)
        what += (what.isEmpty() ? QString() : QStringLiteral("和")) + gbText(flow) + QStringLiteral("流量");
    addBillLocked(account, QStringLiteral("兑换码"), secs, QStringLiteral("使用兑换码获得") + what);
    return globalReply(account, call, QStringLiteral("兑换成功，获得") + what);
}

Reply ServiceState::onCheckRegistered(const Call &call, Account &account) {
    const QString id = withoutSpaces(strParam(call.params, QStringLiteral("email")));
    if (id.isEmpty())
        return Reply::error(40010, QStringLiteral("请输入邮箱或手机号"));
    if (!isEmail(id) && !isMobile(id))
        return Reply::error(40011, QStringLiteral("邮箱或手机号格式不支持"));
    Q_UNUSED(account);
    Reply r;
    r.data = QJsonObject{{QStringLiteral("is_registed"), findByIdentifierLocked(id) != nullptr},
                         {QStringLiteral("parsed_invite_code"),
                          m_seed.value(QStringLiteral("parsed_invite_code")).toString()}};
    return r;
}

Reply ServiceState::onRegister(const Call &call, Account &) {
    const QString id = withoutSpaces(strParam(call.params, QStringLiteral("email"))).toLower();
    const QString password = strParam(call.params, QStringLiteral("password"));
    const QString invite = strParam(call.params, QStringLiteral("invite_code")).trimmed().toUpper();
    const QString bindDevice = strParam(call.params, QStringLiteral("device_id"));
    if (!isEmail(id) && !isMobile(id))
        return Reply::error(40011, QStringLiteral("邮箱或手机号格式不支持"));
    if (!passwordAcceptable(password))
        return Reply::error(40012, QStringLiteral("密码为6-24位，且至少包含数字、大小写字母、符号中的两种"));
    if (!bindDevice.isEmpty() && bindDevice != call.deviceId)
        return Reply::error(40014, QStringLiteral("设备标识不符"));
    if (findByIdentifierLocked(id))
        return Reply::error(kCodeAlreadyRegistered, QStringLiteral("该账号已注册，请直接登录"));
    int inviter = 0;
    if (!invite.isEmpty()) {
        inviter = m_byInviteCode.value(invite);
        if (!inviter)
            return Reply::error(40013, QStringLiteral("邀请码无效"));
    }
    // Deriving the key takes a while: do it without holding everyone else up.
    m_mutex.unlock();
    const QString hash = Secrets::hashPassword(password, m_options.passwordHashIterations);
    m_mutex.lock();
    if (findByIdentifierLocked(id))
        return Reply::error(kCodeAlreadyRegistered, QStringLiteral("该账号已注册，请直接登录"));
    Account &account = createAccountLocked(id, hash, false);
    account.lastValidEmail = isEmail(id) ? id : QString();
    if (Account *by = m_accounts.value(inviter).get(); by && !by->retired && by->userId != account.userId) {
        const qint64 secs = qint64(m_seed.value(QStringLiteral("invite_reward_days")).toDouble(3) * kDay);
        by->invites += 1;
        by->inviteSeconds += secs;
        grantLocked(*by, secs, 0, 0);
        addBillLocked(*by, QStringLiteral("邀请奖励"), secs,
                      QStringLiteral("好友 %1 通过您的邀请码注册").arg(id.left(3) + QStringLiteral("***")));
    }
    if (!bindDevice.isEmpty())
        mergeDeviceAccountLocked(account, bindDevice);
    bindDeviceLocked(account, call.deviceId);
    Call asNew = call;
    asNew.token = issueTokenLocked(account, call.deviceId);
    logLine(QStringLiteral("registered user %1").arg(account.userId));
    return globalReply(account, asNew, QStringLiteral("注册成功"));
}

Reply ServiceState::onLogin(const Call &call, Account &) {
    const QString id = withoutSpaces(strParam(call.params, QStringLiteral("email"))).toLower();
    const QString password = strParam(call.params, QStringLiteral("password"));
    const QString bindDevice = strParam(call.params, QStringLiteral("device_id"));
    if (id.isEmpty() || password.isEmpty())
        return Reply::error(40015, QStringLiteral("请输入账号和密码"));
    if (!bindDevice.isEmpty() && bindDevice != call.deviceId)
        return Reply::error(40014, QStringLiteral("设备标识不符"));
    const qint64 now = nowSecs();
    if (m_failedLogins.size() > kMaxTrackedLogins && !m_failedLogins.contains(id))
        m_failedLogins.clear(); // a flood of made-up identifiers must not grow this without end
    QList<qint64> &failures = m_failedLogins[id];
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
    m_mutex.unlock();
    const bool ok = Secrets::verifyPassword(password, stored);
    m_mutex.lock();
    Account *account = m_accounts.value(userId).get();
    if (!account || account->retired)
        return Reply::error(40016, QStringLiteral("账号不存在，请先注册"));
    if (!ok) {
        m_failedLogins[id].append(now);
        return Reply::error(40018, QStringLiteral("密码错误，请重新输入"));
    }
    m_failedLogins.remove(id);
    if (!bindDevice.isEmpty())
        mergeDeviceAccountLocked(*account, bindDevice);
    bindDeviceLocked(*account, call.deviceId);
    Call asUser = call;
    asUser.token = issueTokenLocked(*account, call.deviceId);
    return globalReply(*account, asUser, QStringLiteral("登录成功"));
}

Reply ServiceState::onFetchCode(const Call &call, Account &) {
    const QString id = withoutSpaces(strParam(call.params, QStringLiteral("email"))).toLower();
    if (!isEmail(id) && !isMobile(id))
        return Reply::error(40011, QStringLiteral("邮箱或手机号格式不支持"));
    if (!findByIdentifierLocked(id))
        return Reply::error(40016, QStringLiteral("账号不存在，请先注册"));
    const qint64 now = nowSecs();
    const auto it = m_codes.constFind(id);
    if (it != m_codes.constEnd() && now - it->sentAt < kCodeResendSecs)
        return Reply::error(40029, QStringLiteral("验证码发送过于频繁，请稍后再试"));
    CodeTicket ticket;
    ticket.code = Secrets::randomFrom(QStringLiteral("0123456789"), 6);
    ticket.sentAt = now;
    m_codes.insert(id, ticket);
    m_lastCodes.insert(id, ticket.code);
    // Stands in for the e-mail or text message a real service would send.
    logLine(QStringLiteral("verification code for %1: %2").arg(id, ticket.code));
    Reply r;
    r.message = QStringLiteral("验证码已发送，请注意查收");
    return r;
}

Reply ServiceState::onResetPassword(const Call &call, Account &) {
    const QString id = withoutSpaces(strParam(call.params, QStringLiteral("email"))).toLower();
    const QString code = withoutSpaces(strParam(call.params, QStringLiteral("code")));
    const QString password = withoutSpaces(strParam(call.params, QStringLiteral("password_new")));
    Account *found = findByIdentifierLocked(id);
    if (!found)
        return Reply::error(40016, QStringLiteral("账号不存在，请先注册"));
    auto ticket = m_codes.find(id);
    if (ticket == m_codes.end() || nowSecs() - ticket->sentAt > kCodeLifetimeSecs)
        return Reply::error(40031, QStringLiteral("验证码已失效，请重新获取"));
    if (!Secrets::equalConstantTime(ticket->code, code)) {
        if (++ticket->attempts >= 5) {
            m_codes.erase(ticket);
            return Reply::error(40031, QStringLiteral("验证码已失效，请重新获取"));
        }
        return Reply::error(40032, QStringLiteral("验证码错误"));
    }
    if (!passwordAcceptable(password))
        return Reply::error(40012, QStringLiteral("密码为6-24位，且至少包含数字、大小写字母、符号中的两种"));
    m_codes.erase(ticket);
    const int userId = found->userId;
    m_mutex.unlock();
    const QString hash = Secrets::hashPassword(password, m_options.passwordHashIterations);
    m_mutex.lock();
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
    return globalReply(*account, asUser, QStringLiteral("密码重置成功"));
}

Reply ServiceState::onChangePassword(const Call &call, Account &current) {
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
    m_mutex.unlock();
    const bool ok = Secrets::verifyPassword(oldPassword, stored);
    const QString hash =
        ok ? Secrets::hashPassword(newPassword, m_options.passwordHashIterations) : QString();
    m_mutex.lock();
    Account *account = m_accounts.value(userId).get();
    if (!account || account->retired)
        return Reply::error(40016, QStringLiteral("账号不存在，请先注册"));
    if (!ok)
        return Reply::error(40021, QStringLiteral("旧密码错误"));
    account->passwordHash = hash;
    account->passwordRaw.clear();
    const QString token = tokenForLocked(*account, call);
    if (unbind)
        revokeOthersLocked(*account, token, call.deviceId);
    Call asUser = call;
    asUser.token = token;
    return globalReply(*account, asUser, QStringLiteral("密码修改成功"));
}

// ---- Outside the envelope ------------------------------------------------------------------

QJsonObject ServiceState::endpointList(const QString &baseUrl) const {
    const QString cloud =
        m_options.cloudUrl.isEmpty() ? baseUrl + QStringLiteral("/s3c/api-1011fsl.json") : m_options.cloudUrl;
    return QJsonObject{
        {QStringLiteral("code"), 0},
        {QStringLiteral("message"), QString()},
        {QStringLiteral("data"),
         QJsonObject{
             {QStringLiteral("cloud_url"), cloud},
             {QStringLiteral("api_url1"), m_options.apiUrl1.isEmpty() ? baseUrl : m_options.apiUrl1},
             {QStringLiteral("api_url2"), m_options.apiUrl2.isEmpty() ? baseUrl : m_options.apiUrl2}}}};
}

QString ServiceState::payPage(const QString &orderNumber, const QString &baseUrl) {
    std::lock_guard lock(m_mutex);
    const auto order = m_orders.value(orderNumber);
    if (!order)
        return {};
    const bool expired = !order->paidAt && nowSecs() > order->createdAt + order->payInMinutes * 60;
    QString body;
    if (order->paidAt)
        body = QStringLiteral("<p class=ok>该订单已支付，请返回客户端查看。</p>");
    else if (expired)
        body = QStringLiteral("<p class=bad>订单已超时，请在客户端重新下单。</p>");
    else
        body =
            QStringLiteral(
                "<form method=post action=\"%1/pay/%2/confirm\"><button type=submit>确认支付</button></form>")
                .arg(htmlEscape(baseUrl), htmlEscape(order->number));
    return QStringLiteral(
               "<!doctype html><html lang=zh-CN><head><meta charset=utf-8><title>订单支付</title>"
               "<style>body{font-family:sans-serif;max-width:28em;margin:3em auto}button{font-size:1.2em;"
               "padding:.5em 2em}.ok{color:#15C073}.bad{color:#E50914}</style></head><body>"
               "<h1>订单支付</h1><p>订单号: %1</p><p>商品: %2</p><p>金额: ￥%3</p>%4"
               "<p><small>本地参考服务的模拟支付页面，不会产生真实扣款。</small></p></body></html>")
        .arg(htmlEscape(order->number), htmlEscape(order->productName), QString::number(order->amount), body);
}

QString ServiceState::confirmPayment(const QString &orderNumber) {
    std::lock_guard lock(m_mutex);
    const auto order = m_orders.value(orderNumber);
    if (!order)
        return {};
    QString text;
    if (!order->paidAt && nowSecs() > order->createdAt + order->payInMinutes * 60) {
        text = QStringLiteral("订单已超时，请在客户端重新下单。");
    } else {
        markOrderPaidLocked(*order);
        text = QStringLiteral("支付成功，请返回客户端。");
        logLine(QStringLiteral("order %1 paid").arg(order->number));
    }
    return QStringLiteral(
               "<!doctype html><html lang=zh-CN><head><meta charset=utf-8><title>订单支付</title></head>"
               "<body><h1>%1</h1><p>订单号: %2</p></body></html>")
        .arg(text, htmlEscape(order->number));
}

QString ServiceState::storeImage(const QByteArray &bytes) {
    std::lock_guard lock(m_mutex);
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
    while (m_imageOrder.size() > kMaxImages)
        m_images.remove(m_imageOrder.takeFirst());
    return id;
}

std::optional<StoredImage> ServiceState::image(const QString &id) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_images.constFind(id);
    if (it == m_images.constEnd())
        return std::nullopt;
    return *it;
}

QString ServiceState::lastVerificationCode(const QString &account) const {
    std::lock_guard lock(m_mutex);
    return m_lastCodes.value(withoutSpaces(account).toLower());
}

bool ServiceState::setAccountFlag(const QString &target, const QString &flag, bool on) {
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
