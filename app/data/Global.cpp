#include "data/Global.h"

#include "api/Api.h"
#include "api/CloudApi.h"
#include "api/GlobalBody.h"
#include "build_config.h"
#include "common/Clock.h"
#include "common/Env.h"
#include "common/Json.h"
#include "common/Logger.h"
#include "common/Settings.h"
#include "common/Tools.h"
#include "framework/Broadcaster.h"
#include "platform/Preferences.h"
#include "platform/SystemServices.h"

#include <QCoro/QCoroFuture>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const Logger &log() {
    return Logger::of(QStringLiteral("/common/Global"));
}

const QString kLocalData = QStringLiteral("localData");
const QString kApiRawData = QStringLiteral("apiRawData");
// The stored preference holding the last applied global data text, beside "localData" (which
// older builds kept it in, quoted).
const QString kGlobalBody = QStringLiteral("globalBody");
const QString kData = QStringLiteral("data");
const QString kUserData = QStringLiteral("user_data");

} // namespace

Global::Global(const Env &env, QObject *parent)
    : QObject(parent)
    , m_env(env)
    , m_session(*env.session)
    , m_life(std::make_shared<int>(0)) {
    const QString version = QString::fromUtf8(BuildConfig::appVersion);
    m_session.update([&](SessionData &d) {
        d.appVersion = version;
        d.local = defaultLocalData(version);
        d.apiBody = {{QStringLiteral("code"), QVariant()},
                     {QStringLiteral("message"), QString()},
                     {kData, QVariantMap()}};
    });
    // The first answer of the service (Api marks it in the session) is announced once.
    connect(&m_session, &Session::changed, this, [this] {
        if (!m_announcedLoaded && globalApiLoaded()) {
            m_announcedLoaded = true;
            emit globalApiLoadedChanged();
        }
    });
}

Global::~Global() = default;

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

void Global::setLocal(const QString &key, const QVariant &value) {
    m_session.setLocal(key, value);
}

void Global::setGlobalApiLoaded() {
    m_session.update([](SessionData &d) { d.globalApiLoaded = true; });
}

void Global::setAppLifecycleState(AppLifecycleState state) {
    m_session.update([state](SessionData &d) { d.lifecycle = state; });
}

bool Global::userBool(const QString &key) const {
    return Tools::getBoolValue(localData(), {QStringLiteral("user"), key});
}

void Global::broadcast(GlobalAction action) const {
    if (m_env.broadcaster)
        m_env.broadcaster->broadcast(Action(action));
}

QCoro::Task<bool> Global::init() {
    if (m_isInited)
        co_return false;
    m_isInited = true;
    std::weak_ptr<int> life = m_life;
    log().log(QStringLiteral("init"));

    const qint64 nowMs = m_env.clock ? m_env.clock->nowMs() : 0;
    if (Settings *settings = m_env.settings) {
        if (Tools::getIntValue(settings->getSystem(), {QStringLiteral("globalInitTime")}) == 0)
            settings->setSystem(QStringLiteral("globalInitTime"), nowMs);
        settings->setSystem(QStringLiteral("currentInitTime"), nowMs);
    }

    QString version = appVersion();
    if (m_env.platform.packageInfo && !m_env.platform.packageInfo->version().isEmpty())
        version = m_env.platform.packageInfo->version();
    m_session.update([&](SessionData &d) {
        d.appVersion = version;
        d.local = defaultLocalData(version);
    });

    if (m_env.api) {
        co_await m_env.api->initEnvironment();
        if (life.expired())
            co_return false;
    }

    if (Preferences *prefs = m_env.platform.preferences) {
        const std::optional<QString> text = prefs->getString(kLocalData);
        const std::optional<QVariantMap> stored = text ? Json::parseObject(*text) : std::nullopt;
        if (stored) {
            std::optional<QString> raw = prefs->getString(kGlobalBody);
            if (!raw) {
                const QVariant rawValue = Tools::getValue(*stored, {kApiRawData});
                if (rawValue.typeId() == QMetaType::QString)
                    raw = rawValue.toString();
            }
            const std::optional<QVariantMap> parsed = raw ? getApiBodyByRaw(raw) : std::nullopt;
            // Only a body that could be applied now is rendered from (an older build may have kept
            // one that cannot).
            std::optional<GlobalBody::Checked> body = parsed ? GlobalBody::check(*parsed, {}) : std::nullopt;
            if (body && body->code != 0)
                body.reset();
            const QString text = body ? textOf(*raw, *body) : QString();
            m_savedRaw = body ? QVariant(text) : QVariant();
            if (body) {
                m_applied = body->body;
                useToken(body->body);
                m_nodeIndex = NodeIndex::of(nodeGroupsOf(body->body));
            }
            // The stored data replaces the defaults wholesale, with its body's sections, in one change.
            m_session.update([&](SessionData &d) {
                d.local = *stored;
                d.local.insert(kApiRawData, body ? QVariant(text) : QVariant());
                if (body) {
                    d.apiBody = body->body;
                    applySections(d, body->body, m_nodeIndex.get());
                }
            });
        } else if (text) {
            // Damaged: readObject keeps the text aside as "localData.corrupt"; the defaults stay.
            Settings::readObject(*prefs, kLocalData);
        }
    }

    m_tasks.keep(runRefreshTimer());
    m_tasks.keep(runCloudFetch());
    const bool updated = co_await updateGlobalData(true);
    co_return updated;
}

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
        if (appLifecycleState() != AppLifecycleState::paused || m_tick == 0)
            m_tasks.keep([](Global *self) -> QCoro::Task<> { co_await self->updateGlobalData(false); }(this));
        if (++m_tick > 9)
            m_tick = 0;
    }
}

QCoro::Task<> Global::runCloudFetch() {
    std::weak_ptr<int> life = m_life;
    if (!m_env.clock || !m_env.cloudApi)
        co_return;
    co_await m_env.clock->sleep(cloudFetchDelayMs);
    if (life.expired() || !m_env.cloudApi)
        co_return;
    co_await m_env.cloudApi->fetchAndUpdateApiUrl();
}

QCoro::Task<> Global::dispatchCheckResultLater() {
    std::weak_ptr<int> life = m_life;
    if (m_env.clock)
        co_await m_env.clock->sleep(checkResultDelayMs);
    if (life.expired())
        co_return;
    broadcast(GlobalAction::checkResult);
}

void Global::refreshInBackground() {
    m_tasks.keep([](Global *self) -> QCoro::Task<> { co_await self->updateGlobalData(true); }(this));
}

QCoro::Task<bool> Global::updateGlobalData(bool force, UpdateOptions options) {
    std::weak_ptr<int> life = m_life;
    const qint64 now = m_env.clock ? m_env.clock->nowSeconds() : 0;
    std::optional<QString> raw;
    bool isLocal = false;
    if (force || m_lastGlobalRequestTime + reuseWindowSeconds < now) {
        if (!m_env.api)
            co_return false;
        Api *api = m_env.api;
        co_await api->initEnvironment(); // the user agent carries the current network type
        if (life.expired())
            co_return false;
        m_lastGlobalRequestTime = now;
        raw = co_await api->getGlobalData();
        if (life.expired())
            co_return false;
        if (!raw) {
            log().log(QStringLiteral("updateGlobalData, 第一次请求失败, 重试"));
            raw = co_await api->getGlobalData();
            if (life.expired())
                co_return false;
        }
        // The pages say so instead of showing an empty list as if the service had nothing.
        const bool unreachable = !raw.has_value();
        m_session.update([unreachable](SessionData &d) { d.serviceUnreachable = unreachable; });
    } else {
        const QVariant stored = Tools::getValue(localData(), {kApiRawData});
        if (stored.isValid())
            raw = stored.toString();
        isLocal = true;
    }
    if (!raw) {
        log().log(QStringLiteral("updateGlobalData, 没有数据，跳过."));
        m_lastGlobalRequestTime = 0;
        co_return false;
    }
    QCoro::Task<bool> apply = updateDataOffThread(*raw, isLocal);
    co_await apply;
    if (life.expired())
        co_return false;

    broadcast(GlobalAction::updated);
    if (options.needDispatchCheckResult)
        m_tasks.keep(dispatchCheckResultLater());
    if (options.onUpdated)
        options.onUpdated();
    co_return true;
}

Global::ReadBody Global::readBody(const std::optional<QString> &raw, const QVariantMap &current,
                                  const QVariantMap &applied) {
    ReadBody read;
    QVariantMap parsed = current;
    if (raw) {
        std::optional<QVariantMap> object = getApiBodyByRaw(raw);
        if (!object)
            return read;
        parsed = std::move(*object);
    }
    read.isObject = true;
    read.checked = GlobalBody::check(parsed, applied);
    // What is kept as the body's text is what was applied: the checked body when it differs.
    if (raw && read.checked && read.checked->code == 0)
        read.text = textOf(*raw, *read.checked);
    else
        read.text = raw;
    if (read.checked && read.checked->code == 0)
        read.nodes = NodeIndex::of(nodeGroupsOf(read.checked->body));
    return read;
}

bool Global::updateData(const std::optional<QString> &raw, bool isLocalData) {
    return applyRead(readBody(raw, apiBody(), m_applied), isLocalData);
}

QCoro::Task<bool> Global::updateDataOffThread(QString raw, bool isLocalData) {
    std::weak_ptr<int> life = m_life;
    const quint64 generation = m_appliedGeneration;
    QFuture<ReadBody> reading = QtConcurrent::run(
        [raw, applied = m_applied] { return readBody(std::optional<QString>(raw), {}, applied); });
    ReadBody read = co_await reading;
    if (life.expired())
        co_return false;
    // Another body was applied while this one was read: its sections are what this one falls
    // back on, so check again (rare; on this thread).
    if (generation != m_appliedGeneration)
        read = readBody(std::optional<QString>(raw), apiBody(), m_applied);
    co_return applyRead(read, isLocalData);
}

bool Global::applyRead(const ReadBody &read, bool isLocalData) {
    if (!read.isObject) {
        log().log(QStringLiteral("updateData, 数据不是JSON对象，跳过."));
        return false;
    }
    // A body whose code cannot be read, or a successful one without a data object, changes nothing:
    // not the sections, not the body the account checks read, not what is saved.
    const std::optional<GlobalBody::Checked> &checked = read.checked;
    if (!checked) {
        log().log(QStringLiteral("updateData, code不是整数或data不是对象，跳过."));
        return false;
    }
    const bool accepted = checked->code == 0;
    QVariantMap body = checked->body;
    if (accepted) {
        if (!checked->keptSections.isEmpty())
            log().log(QStringLiteral("updateData, 类型不对, 沿用上次的数据: ") +
                      checked->keptSections.join(QStringLiteral(", ")));
        if (checked->droppedNodes > 0)
            log().log(QStringLiteral("updateData, 节点数超过上限 %1, 舍弃 %2 个")
                          .arg(GlobalBody::maxNodes)
                          .arg(checked->droppedNodes));
        body.insert(QStringLiteral("_is_local_data"), isLocalData);
        useToken(body);
    }
    // The keys first: the pages rebuild while the session changes.
    if (accepted)
        m_nodeIndex = read.nodes;
    // The body, its text and, when accepted, its sections reach the session as one change: every
    // page and the tray redraw once per body.
    m_session.update([&](SessionData &d) {
        d.apiBody = body;
        if (read.text)
            d.local.insert(kApiRawData, *read.text);
        if (accepted)
            applySections(d, body, read.nodes.get());
    });
    if (accepted) {
        m_applied = checked->body;
        ++m_appliedGeneration;
        m_savedRaw = localData().value(kApiRawData);
        emit globalDataApplied();
        save();
        return true;
    }
    log().log(QStringLiteral("updateData, code不为0: %1").arg(checked->code));
    broadcast(GlobalAction::checkResult);
    return false;
}

QString Global::textOf(const QString &raw, const GlobalBody::Checked &checked) {
    if (!checked.changed())
        return raw;
    return QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(checked.body)).toJson(QJsonDocument::Compact));
}

void Global::useToken(const QVariantMap &body) {
    if (m_env.api)
        m_env.api->token = Tools::getStringValue(body, {kData, kUserData, QStringLiteral("token")});
}

void Global::applySections(SessionData &d, const QVariantMap &body, const NodeIndex *index) {
    const auto section = [&](const char *name) {
        return Tools::getValue(body, {kData, QString::fromLatin1(name)}).toMap();
    };
    const auto list = [&](const char *name) {
        return Tools::getValue(body, {kData, QString::fromLatin1(name)}).toList();
    };
    d.uiVisible = section("ui_visible_data");
    d.pageLinks = section("page_link_data");
    d.imageTexts = section("app_image_text_data");
    d.enums = section("enum_data");
    d.nodeGroups = nodeGroupsOf(body);
    d.productGroups = list("product_group_list");
    d.faqGroups = list("faq_group_list");

    d.local.insert(QStringLiteral("user"), Tools::getValue(body, {kData, kUserData}));

    // Counts the message pages lowered in this run survive a re-applied stored body.
    if (!d.unreadCount || !Tools::getBoolValue(body, {QStringLiteral("_is_local_data")})) {
        d.unreadCount =
            Tools::getIntValue(body, {kData, kUserData, QStringLiteral("count_unread_message")}, 0);
        d.unreadMessage = Tools::getValue(body, {kData, QStringLiteral("unread_message_data")});
    }

    // The stored selected node follows the server's current record of it (the last match wins).
    const qint64 id = d.selectedNodeId();
    if (id <= 0)
        return;
    std::shared_ptr<const NodeIndex> made;
    if (!index || !index->indexes(d.nodeGroups)) {
        made = NodeIndex::of(d.nodeGroups);
        index = made.get();
    }
    const NodeKey *last = nullptr;
    for (const QList<NodeKey> &keys : index->groups())
        for (const NodeKey &key : keys)
            if (key.nodeId == id)
                last = &key;
    if (last)
        d.local.insert(QStringLiteral("selectedNode"), d.nodeGroups.at(last->group)
                                                           .toMap()
                                                           .value(QStringLiteral("node_list"))
                                                           .toList()
                                                           .at(last->node));
}

QVariantList Global::nodeGroupsOf(const QVariantMap &body) {
    return Tools::getValue(body, {kData, QStringLiteral("node_group_list")}).toList();
}

void Global::loadGlobalData(const QVariantMap &body) {
    useToken(body);
    m_nodeIndex = NodeIndex::of(nodeGroupsOf(body));
    m_session.update([&](SessionData &d) { applySections(d, body, m_nodeIndex.get()); });
}

std::optional<QVariantMap> Global::getApiBodyByRaw(const std::optional<QString> &raw) {
    if (!raw)
        return QVariantMap();
    return Json::parseObject(*raw);
}

bool Global::save() {
    Preferences *prefs = m_env.platform.preferences;
    if (!prefs)
        return false;
    // Only a body that was applied successfully is persisted: a rejected body stays in memory for
    // the account checks, but the next start must not render from it. The body, by far the largest
    // value, is a preference of its own (stored as it came, rewritten only when it changed), so the
    // local data stays small.
    QVariantMap rest = localData();
    rest.remove(kApiRawData);
    const QString text =
        QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(rest)).toJson(QJsonDocument::Compact));
    // A store may answer false to removing what it does not hold: remove only what is there.
    bool saved = true;
    if (!Tools::isNullValue(m_savedRaw))
        saved = prefs->setStrings({{kGlobalBody, m_savedRaw.toString()}, {kLocalData, text}});
    else
        saved = (!prefs->getString(kGlobalBody) || prefs->remove(kGlobalBody)) && prefs->setString(kLocalData, text);
    if (!saved) {
        log().log(QStringLiteral("save, 写入失败"));
        return false;
    }
    return true;
}

bool Global::shouldShowGuidePage() const {
    const QVariant v = localData().value(guideKey());
    return v.typeId() == QMetaType::Bool && v.toBool();
}

void Global::setShowedGuidePage() {
    setLocal(guideKey(), false);
    save();
}

QCoro::Task<bool> Global::renewAccount() {
    std::weak_ptr<int> life = m_life;
    if (!m_env.api)
        co_return false;
    const std::optional<QString> raw = co_await m_env.api->getGlobalData(1);
    if (life.expired() || !raw)
        co_return false;
    // The new account's data replaces the old in the session: every page follows it.
    updateData(raw);
    co_return true;
}
