/*
 * Holds the seed, routes each call to its domain and builds the global data answer that several
 * endpoints share. The constructor lets each domain add its routes. load checks and installs the
 * seed, and reset then empties every domain. handle looks up the route, takes the account book's
 * lock, finds or creates the caller's account and runs the handler with that lock held. globalData
 * gathers pieces from Accounts, Nodes and Inbox, which is why its callers hold the same lock,
 * while the methods after the envelope section forward plain requests to the domain that owns
 * them.
 */
#include "ServiceState.h"

#include <QFile>
#include <QJsonDocument>

using namespace Service;

namespace {

constexpr int kCodeAbnormal = 30012;

} // namespace

// Members are built in declaration order, so the domains exist before the body adds their routes
// to m_routes. /user/app is the one route this class serves itself.
ServiceState::ServiceState(const DevServerOptions &options)
    : m_options(options)
    , m_accounts(*this)
    , m_nodes(*this)
    , m_store(*this)
    , m_inbox(*this) {
    m_routes.read(QStringLiteral("/user/app"), handlerOf(this, &ServiceState::onApp));
    m_accounts.addRoutes(m_routes);
    m_nodes.addRoutes(m_routes);
    m_store.addRoutes(m_routes);
    m_inbox.addRoutes(m_routes);
}

void ServiceState::logLine(const QString &line) const {
    if (m_options.logRequests)
        writeLine(line);
}

// error must point to a string. It is written only on failure, and then the current seed stays as
// it was.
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
    // At most 16 MiB of the file is read before parsing.
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(16 * 1024 * 1024), &parseError);
    if (!doc.isObject()) {
        *error = QStringLiteral("the seed %1 is not a JSON object: %2").arg(path, parseError.errorString());
        return false;
    }
    const QJsonObject seed = doc.object();
    // Only these five keys must be arrays. Any other key the domains read may be absent, and they
    // then fall back to defaults or empty values.
    for (const char *key : {"node_group_list", "product_group_list", "faq_group_list", "messages", "bills"}) {
        if (!seed.value(QLatin1String(key)).isArray()) {
            *error = QStringLiteral("the seed %1 has no list \"%2\"").arg(path, QLatin1String(key));
            return false;
        }
    }
    // The seed is replaced only after every check passes, and reset then drops all state built on
    // the previous seed.
    m_seed = seed;
    reset();
    return true;
}

void ServiceState::reset() {
    // One domain after another, each under its own lock: a call running meanwhile sees either the
    // old or the new state of each domain, and an order of a forgotten account pays nobody.
    {
        std::lock_guard lock(m_accounts.mutex());
        m_accounts.clearLocked();
    }
    m_store.clear();
    m_inbox.clear();
}

bool ServiceState::hasEndpoint(const QString &path) const {
    return m_routes.find(path) != nullptr;
}

bool ServiceState::changesState(const QString &path) const {
    const Routes::Route *route = m_routes.find(path);
    return route && route->changesState;
}

Reply ServiceState::handle(const Call &call) {
    const Routes::Route *route = m_routes.find(call.path);
    // An unknown path gives 404 before the method is compared, so a wrong method on a known path
    // gives 405.
    if (!route)
        return Reply::error(404, QStringLiteral("接口不存在"));
    if (route->method != call.method)
        return Reply::error(405, QStringLiteral("请求方法不支持"));
    // The account book's lock is taken here and held until the handler returns, so handlers change
    // the account without locking it again.
    std::unique_lock lock(m_accounts.mutex());
    // Routes marked freshAccount skip the login lookup and always get a newly created device
    // account.
    Account *account = route->freshAccount ? nullptr : m_accounts.signedInLocked(call);
    if (!account) {
        // A caller without a valid login token starts as a new device does, with a temporary
        // account of its own (a first contact, a client that lost its data, a service that
        // restarted). Anyone can claim a device id, so each address gets only so many, refused
        // before the costly hash.
        if (const QString refusal = m_accounts.newcomerRefusalLocked(call); !refusal.isEmpty())
            return Reply::error(10401, refusal);
        if (!m_accounts.mayCreateDevice(call))
            return Accounts::tooManyNewDevices();
        // The password is made through unlocked, so the account book can change in the meantime.
        // That is why the newcomer refusal is checked again before the account is created.
        const Accounts::TemporaryPassword password =
            m_accounts.unlocked([this] { return m_accounts.makeTemporaryPassword(); });
        if (const QString refusal = m_accounts.newcomerRefusalLocked(call); !refusal.isEmpty())
            return Reply::error(10401, refusal);
        account = &m_accounts.createDeviceAccountLocked(call.deviceId, password, call.userAgent);
    }
    // Login and password checks derive keys for a noticeable time; they release the lock themselves.
    return route->handler(call, *account);
}

QJsonObject ServiceState::globalData(Account &account, const Call &call) {
    // Each seed object is copied before per-call values are inserted, so the shared seed itself is
    // not changed here.
    QJsonObject texts = m_seed.value(QStringLiteral("app_image_text_data")).toObject();
    texts.insert(QStringLiteral("server_time"), timeText(nowSecs()));
    QJsonObject links = m_seed.value(QStringLiteral("page_link_data")).toObject();
    // api_alt is apiUrl2 when that option is set, otherwise the base URL the call arrived on.
    links.insert(QStringLiteral("api_alt"), m_options.apiUrl2.isEmpty() ? call.baseUrl : m_options.apiUrl2);
    // Binding is offered to a temporary (device) account only: a real account has nothing to bind.
    QJsonObject visible = m_seed.value(QStringLiteral("ui_visible_data")).toObject();
    if (!account.isDevice)
        visible.insert(QStringLiteral("mine_entry_account_bind"), false);
    QJsonObject data{
        {QStringLiteral("user_data"), m_accounts.userData(account, call)},
        {QStringLiteral("ui_visible_data"), visible},
        {QStringLiteral("page_link_data"), links},
        {QStringLiteral("app_image_text_data"), texts},
        {QStringLiteral("enum_data"), m_seed.value(QStringLiteral("enum_data"))},
        {QStringLiteral("node_group_list"), m_nodes.nodeGroups(account)},
        {QStringLiteral("product_group_list"), m_seed.value(QStringLiteral("product_group_list"))},
        {QStringLiteral("faq_group_list"), m_seed.value(QStringLiteral("faq_group_list"))},
        {QStringLiteral("unread_message_data"), m_inbox.topUnread(account)},
        {QStringLiteral("app_version_data"), m_seed.value(QStringLiteral("app_version_data"))},
        {QStringLiteral("app_title"), m_seed.value(QStringLiteral("app_title"))},
    };
    // The assembled object passes through published with the call's base URL before it is
    // returned.
    return published(data, call.baseUrl).toObject();
}

Reply ServiceState::globalReply(Account &account, const Call &call, const QString &message) {
    Reply r;
    r.data = globalData(account, call);
    r.message = message;
    // The abnormal flag keeps the full data but sets the code to 30012 and replaces whatever
    // message the caller passed.
    if (account.flags.contains(QStringLiteral("abnormal"))) {
        r.code = kCodeAbnormal;
        r.message = QStringLiteral("账号异常，请联系客服");
    }
    return r;
}

Reply ServiceState::onApp(const Call &call, Account &account) {
    return globalReply(account, call, QString());
}

// ---- Outside the envelope ------------------------------------------------------------------

QJsonObject ServiceState::endpointList(const QString &baseUrl) const {
    // Each address falls back to the call's base URL when its option is empty. The default cloud
    // address is a fixed path under that base.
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

QString ServiceState::payPage(const QString &orderNumber, const QString &baseUrl) const {
    return m_store.payPage(orderNumber, baseUrl);
}

QString ServiceState::confirmPayment(const QString &orderNumber) {
    return m_store.confirmPayment(orderNumber);
}

QString ServiceState::subscription(const QString &key) const {
    return m_nodes.subscription(key);
}

QString ServiceState::storeImage(const QByteArray &bytes) {
    return m_inbox.storeImage(bytes);
}

std::optional<StoredImage> ServiceState::image(const QString &id) const {
    return m_inbox.image(id);
}

QString ServiceState::lastVerificationCode(const QString &account) const {
    return m_accounts.lastVerificationCode(account);
}

bool ServiceState::setAccountFlag(const QString &target, const QString &flag, bool on) {
    return m_accounts.setAccountFlag(target, flag, on);
}
