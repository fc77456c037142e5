/*
 * Keeps the client's shared record of global data. init loads the persisted local data and the
 * stored body, starts the 30-minute refresh loop and the delayed cloud fetch, then forces a first
 * update. updateGlobalData fetches a body, or reuses the stored one inside the reuse window.
 * updateData parses and applies it, loadGlobalData spreads its sections into the public fields,
 * and save writes localData back to preferences. Each coroutine watches m_life through a weak_ptr
 * and stops once the Global is gone, and scaffold actions reach pages through PageTarget, which
 * drops them once the page is dead.
 */
#include "common/Global.h"

#include "build_config.h"
#include "common/Api.h"
#include "common/Clock.h"
#include "common/CloudApi.h"
#include "common/Json.h"
#include "common/Logger.h"
#include "common/ScaffoldActions.h"
#include "common/Settings.h"
#include "common/Tools.h"
#include "framework/Broadcaster.h"
#include "framework/Env.h"
#include "framework/PageBase.h"
#include "platform/Preferences.h"
#include "platform/SystemServices.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const Logger &log() {
    return Logger::of(QStringLiteral("/common/Global"));
}

// Keys shared by localData, the stored text and the body paths below.
const QString kLocalData = QStringLiteral("localData");
const QString kApiRawData = QStringLiteral("apiRawData");
const QString kData = QStringLiteral("data");
const QString kUserData = QStringLiteral("user_data");

} // namespace

// A null page leaves both functions empty, so the target tests false and dispatch does nothing.
// The QPointer turns null when the page is destroyed, and isAlive covers a page that still exists
// but is no longer live; both are checked again at dispatch time.
PageTarget::PageTarget(PageBase *page) {
    if (!page)
        return;
    QPointer<PageBase> guarded(page);
    m_alive = [guarded] { return guarded && guarded->isAlive(); };
    m_dispatch = [guarded](const Action &a) {
        if (guarded && guarded->isAlive())
            guarded->dispatch(a);
    };
}

// Liveness is tested again before sending, so a target held across a delay, as
// dispatchCheckResultLater holds one, does nothing once its page has died.
void PageTarget::dispatch(const Action &action) const {
    if (*this)
        m_dispatch(action);
}

// localData starts from the build's version, and init rebuilds it once the package version is
// known. m_life is only a token: coroutines watch it through weak_ptrs, and it dies with this
// object.
Global::Global(const Env &env, QObject *parent)
    : QObject(parent)
    , appVersion(QString::fromUtf8(BuildConfig::appVersion))
    , localData(defaultLocalData(appVersion))
    , apiBody{{QStringLiteral("code"), QVariant()}, {QStringLiteral("message"), QString()}, {kData, QVariantMap()}}
    , m_env(env)
    , m_life(std::make_shared<int>(0)) {}

Global::~Global() = default;

// The guide flag's key carries the version, so with appVersion X the key is showGuidePageVX, and
// each new version starts with the guide flag set again.
QVariantMap Global::defaultLocalData(const QString &appVersion) {
    return {
        {QStringLiteral("apiRootUrl"), QString()},
        {QStringLiteral("locale"), QStringLiteral("zh_CN")},
        {QStringLiteral("showGuidePageV") + appVersion, true},
        {QStringLiteral("user"), QVariantMap()},
        {kApiRawData, QVariant()},
        {QStringLiteral("selectedNode"), QVariantMap()},
        {QStringLiteral("selectedProxyMode"), 1},
        {QStringLiteral("socks5ProxyPort"), 10793},
    };
}

// Emits only on the first call; later calls change nothing.
void Global::setGlobalApiLoaded() {
    if (globalApiLoaded)
        return;
    globalApiLoaded = true;
    emit globalApiLoadedChanged();
}

// Emits only on a real change, so setting the same state twice sends one signal.
void Global::setSwitching(bool switching) {
    if (m_isSwitching == switching)
        return;
    m_isSwitching = switching;
    emit switchingChanged(switching);
}

// Runs once per process: a second call returns false at once. The settings keep the first start
// time only when none is stored yet, and the current start time on every call. localData is
// rebuilt after the package version replaces the build version, so the guide key matches the
// installed version. After each await, an expired life means the Global was destroyed, and nothing
// more is touched. The result is that of the forced first update.
QCoro::Task<bool> Global::init() {
    if (isInited)
        co_return false;
    isInited = true;
    std::weak_ptr<int> life = m_life;
    log().log(QStringLiteral("init"));

    const qint64 nowMs = m_env.clock ? m_env.clock->nowMs() : 0;
    if (Settings *settings = m_env.settings) {
        if (Tools::getIntValue(settings->getSystem(), {QStringLiteral("globalInitTime")}) == 0)
            settings->setSystem(QStringLiteral("globalInitTime"), nowMs);
        settings->setSystem(QStringLiteral("currentInitTime"), nowMs);
    }

    if (m_env.platform.packageInfo && !m_env.platform.packageInfo->version().isEmpty())
        appVersion = m_env.platform.packageInfo->version();
    localData = defaultLocalData(appVersion);

    if (m_env.api) {
        co_await m_env.api->initEnvironment();
        if (life.expired())
            co_return false;
    }

    // Stored local data is read before the first update, so the fields are filled from the last
    // saved body before the backend is asked.
    if (Preferences *prefs = m_env.platform.preferences) {
        const std::optional<QString> text = prefs->getString(kLocalData);
        const std::optional<QVariantMap> stored = text ? Json::parseObject(*text) : std::nullopt;
        if (stored) {
            localData = *stored; // replaces the defaults wholesale
            const QVariant rawValue = Tools::getValue(localData, {kApiRawData});
            // Taken as the persisted raw body at once, so a save before any new body is applied
            // keeps the stored one.
            m_savedRaw = rawValue;
            // A missing raw value gives an empty map here, which is still applied. Text that is
            // not a JSON object leaves apiBody as it was.
            const std::optional<QVariantMap> body =
                getApiBodyByRaw(rawValue.isValid() ? std::optional<QString>(rawValue.toString()) : std::nullopt);
            if (body) {
                apiBody = *body;
                loadGlobalData(apiBody);
            }
        } else if (text) {
            // Damaged: readObject keeps the text aside as "localData.corrupt"; the defaults stay.
            Settings::readObject(*prefs, kLocalData);
        }
    }

    // Both background loops start before the first update and are held by keep until they finish.
    keep(runRefreshTimer());
    keep(runCloudFetch());
    const bool updated = co_await updateGlobalData(true);
    co_return updated;
}

// Sleeps a full period before the first check, so the update done in init is not repeated at once.
// A nullopt lifecycle state counts as not paused. m_tick cycles through 0 to 9: while paused only
// tick 0 sends an update, so ten periods pass between requests, while in the foreground every tick
// does.
QCoro::Task<> Global::runRefreshTimer() {
    std::weak_ptr<int> life = m_life;
    Clock *clock = m_env.clock;
    if (!clock)
        co_return;
    for (;;) {
        co_await clock->sleep(refreshPeriodMs);
        if (life.expired())
            co_return;
        // In the background only every tenth tick asks the backend.
        if (appLifecycleState != AppLifecycleState::paused || m_tick == 0)
            keep([](Global *self) -> QCoro::Task<> { co_await self->updateGlobalData(false); }(this));
        if (++m_tick > 9)
            m_tick = 0;
    }
}

// Waits 4.3 s once, then asks the cloud API for a new address; it runs at most once per init.
QCoro::Task<> Global::runCloudFetch() {
    std::weak_ptr<int> life = m_life;
    if (!m_env.clock || !m_env.cloudApi)
        co_return;
    co_await m_env.clock->sleep(cloudFetchDelayMs);
    if (life.expired() || !m_env.cloudApi)
        co_return;
    co_await m_env.cloudApi->fetchAndUpdateApiUrl();
}

// Sent 5 s after an update, so the account checks see the applied data. The delay is skipped when
// there is no clock.
QCoro::Task<> Global::dispatchCheckResultLater(PageTarget target) {
    std::weak_ptr<int> life = m_life;
    if (m_env.clock)
        co_await m_env.clock->sleep(checkResultDelayMs);
    if (life.expired())
        co_return;
    target.dispatch(Action(ScaffoldAction::checkGlobalApiResult));
}

// Prunes finished tasks first, so the vector holds only tasks still running. A task already done
// on arrival is dropped at once.
void Global::keep(QCoro::Task<> task) {
    std::erase_if(m_tasks, [](const QCoro::Task<> &t) { return t.isReady(); });
    if (!task.isReady())
        m_tasks.push_back(std::move(task));
}

// Asks the backend only when forced or when the last request is older than the reuse window. With
// lastGlobalRequestTime 1000 and a window of 30, a call at 1020 reuses the stored raw body and a
// call at 1031 sends a request. The request time is recorded before the fetch, so calls
// overlapping it reuse the stored body. A failed fetch is tried once more.
QCoro::Task<bool> Global::updateGlobalData(bool force, UpdateOptions options) {
    std::weak_ptr<int> life = m_life;
    const qint64 now = m_env.clock ? m_env.clock->nowSeconds() : 0;
    std::optional<QString> raw;
    bool isLocal = false;
    if (force || lastGlobalRequestTime + reuseWindowSeconds < now) {
        if (!m_env.api)
            co_return false;
        Api *api = m_env.api;
        co_await api->initEnvironment(); // the user agent carries the current network type
        if (life.expired())
            co_return false;
        lastGlobalRequestTime = now;
        raw = co_await api->getGlobalData();
        if (life.expired())
            co_return false;
        if (!raw) {
            log().log(QStringLiteral("updateGlobalData, 第一次请求失败, 重试"));
            raw = co_await api->getGlobalData();
            if (life.expired())
                co_return false;
        }
    } else {
        const QVariant stored = Tools::getValue(localData, {kApiRawData});
        if (stored.isValid())
            raw = stored.toString();
        isLocal = true;
    }
    // With no body at all, the request time goes back to 0, so the next call asks the backend
    // again.
    if (!raw) {
        log().log(QStringLiteral("updateGlobalData, 没有数据，跳过."));
        lastGlobalRequestTime = 0;
        co_return false;
    }
    // The result of updateData is not checked: a rejected or unparsable body still leads to the
    // updateUI dispatch and the delayed check below.
    updateData(raw, isLocal);

    // Without a target in the options, the scaffold page is used. A null or dead target skips both
    // dispatches, yet onUpdated still runs.
    const PageTarget target = options.ctx ? options.ctx : PageTarget(scaffoldContext.data());
    if (target) {
        target.dispatch(Action(ScaffoldAction::updateUI));
        if (options.needDispatchCheckResult)
            keep(dispatchCheckResultLater(target));
    }
    if (options.onUpdated)
        options.onUpdated();
    co_return true;
}

// Given raw text, a body that is not a JSON object is dropped and nothing changes; otherwise
// apiBody and the raw text in localData are replaced before the code is checked. A missing code
// counts as 0. With code 0, the body is marked local or not, applied, taken as the persisted raw
// body, announced and saved. Any other code keeps the new body in memory but not in m_savedRaw,
// and sends the account check to the scaffold page. Without raw text, the current apiBody is
// checked and applied again.
bool Global::updateData(const std::optional<QString> &raw, bool isLocalData) {
    if (raw) {
        const std::optional<QVariantMap> body = getApiBodyByRaw(raw);
        if (!body) {
            log().log(QStringLiteral("updateData, 数据不是JSON对象，跳过."));
            return false;
        }
        apiBody = *body;
        localData.insert(kApiRawData, *raw);
    }
    if (Tools::getIntValue(apiBody, {QStringLiteral("code")}, 0) == 0) {
        apiBody.insert(QStringLiteral("_is_local_data"), isLocalData);
        loadGlobalData(apiBody);
        m_savedRaw = localData.value(kApiRawData);
        emit globalDataApplied();
        save();
        return true;
    }
    log().log(QStringLiteral("updateData, code不为0: %1").arg(Tools::getIntValue(apiBody, {QStringLiteral("code")})));
    PageTarget(scaffoldContext.data()).dispatch(Action(ScaffoldAction::checkGlobalApiResult));
    return false;
}

// Copies the token, every section and the user record out of the given body, overwriting each of
// these fields on every call.
void Global::loadGlobalData(const QVariantMap &body) {
    if (m_env.api)
        m_env.api->token = Tools::getStringValue(body, {kData, kUserData, QStringLiteral("token")});

    const auto section = [&](const char *name) {
        return Tools::getValue(body, {kData, QString::fromLatin1(name)}).toMap();
    };
    const auto list = [&](const char *name) {
        return Tools::getValue(body, {kData, QString::fromLatin1(name)}).toList();
    };
    uiVisibleData = section("ui_visible_data");
    pageLinkData = section("page_link_data");
    imageTextData = section("app_image_text_data");
    enumData = section("enum_data");
    nodeGroupList = list("node_group_list");
    productGroupList = list("product_group_list");
    faqGroupList = list("faq_group_list");

    localData.insert(QStringLiteral("user"), Tools::getValue(body, {kData, kUserData}));

    // Counts the message pages lowered in this run survive a re-applied stored body.
    if (!countUnreadMessage || !Tools::getBoolValue(body, {QStringLiteral("_is_local_data")})) {
        countUnreadMessage = Tools::getIntValue(body, {kData, kUserData, QStringLiteral("count_unread_message")}, 0);
        unreadMessageData = Tools::getValue(body, {kData, QStringLiteral("unread_message_data")});
    }

    // The stored selected node follows the server's current record of it (the last match wins).
    const qint64 id = Tools::getIntValue(localData, {QStringLiteral("selectedNode"), QStringLiteral("node_id")}, 0);
    // An id of 0 means no node is selected, and nothing is looked up.
    if (id > 0) {
        const QString nodeList = QStringLiteral("node_list");
        const QStringList idPath{QStringLiteral("node_id")};
        for (const QVariant &group : std::as_const(nodeGroupList)) {
            const QVariantList nodes = group.toMap().value(nodeList).toList();
            for (const QVariant &node : nodes) {
                const QVariantMap nodeMap = node.toMap();
                if (Tools::getIntValue(nodeMap, idPath, 0) == id)
                    localData.insert(QStringLiteral("selectedNode"), nodeMap);
            }
        }
    }
}

std::optional<QVariantMap> Global::getApiBodyByRaw(const std::optional<QString> &raw) {
    if (!raw)
        return QVariantMap();
    return Json::parseObject(*raw);
}

// The text is assembled by hand: the compact JSON of everything but the raw body, with its closing
// brace cut, then the raw body quoted as a string. With rest {"a":1} the text becomes
// {"a":1,"apiRawData":"…"}. With an empty rest the head is {}, the text is only "{", and no comma
// is added. The body written is m_savedRaw, the last accepted one, not localData's raw text.
bool Global::save() {
    Preferences *prefs = m_env.platform.preferences;
    if (!prefs)
        return false;
    // Only a body that was applied successfully is persisted: a rejected body stays in memory for
    // the account checks, but the next start must not render from it. The raw body is by far the
    // largest value; it is quoted straight into the text instead of going through a JSON document.
    QVariantMap rest = localData;
    rest.remove(kApiRawData);
    const QByteArray head = QJsonDocument(QJsonObject::fromVariantMap(rest)).toJson(QJsonDocument::Compact);
    const QString raw = Tools::isNullValue(m_savedRaw) ? QString() : m_savedRaw.toString();
    QString text;
    // raw.size() / 8 leaves room for escapes in the body, and 32 covers the key and punctuation.
    text.reserve(head.size() + raw.size() + raw.size() / 8 + 32);
    text.append(QString::fromUtf8(head.left(head.size() - 1))); // without the closing brace
    if (text.size() > 1)
        text.append(QLatin1Char(','));
    Json::appendQuoted(text, kApiRawData);
    text.append(QLatin1Char(':'));
    if (Tools::isNullValue(m_savedRaw))
        text.append(QLatin1String("null"));
    else
        Json::appendQuoted(text, raw);
    text.append(QLatin1Char('}'));
    if (!prefs->setString(kLocalData, text)) {
        log().log(QStringLiteral("save, 写入失败"));
        return false;
    }
    return true;
}

// Only a stored boolean true counts; a value of any other type, such as a string, means no guide.
bool Global::shouldShowGuidePage() const {
    const QVariant v = localData.value(guideKey());
    return v.typeId() == QMetaType::Bool && v.toBool();
}

// Stores false instead of removing the key, then saves.
void Global::setShowedGuidePage() {
    localData.insert(guideKey(), false);
    save();
}

// Fetches a fresh body with the argument 1 and applies it. The result of updateData is not
// checked, so the broadcast follows even when the code is not 0. The broadcast needs both a
// scaffold page and a broadcaster.
QCoro::Task<bool> Global::renewAccount() {
    std::weak_ptr<int> life = m_life;
    if (!m_env.api)
        co_return false;
    const std::optional<QString> raw = co_await m_env.api->getGlobalData(1);
    if (life.expired() || !raw)
        co_return false;
    updateData(raw);
    if (scaffoldContext && m_env.broadcaster)
        for (const Action &action : renewBroadcastActions)
            m_env.broadcaster->broadcast(action);
    co_return true;
}

// These read localData.user, which loadGlobalData refreshes from data.user_data.
QVariantMap Global::user() const {
    return localData.value(QStringLiteral("user")).toMap();
}

QString Global::userString(const QString &key, const QString &defaultValue) const {
    return Tools::getStringValue(localData, {QStringLiteral("user"), key}, defaultValue);
}

qint64 Global::userInt(const QString &key, qint64 defaultValue) const {
    return Tools::getIntValue(localData, {QStringLiteral("user"), key}, defaultValue);
}

bool Global::userBool(const QString &key) const {
    return Tools::getBoolValue(localData, {QStringLiteral("user"), key});
}

QVariantMap Global::selectedNode() const {
    return localData.value(QStringLiteral("selectedNode")).toMap();
}
