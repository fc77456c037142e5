#pragma once

#include "api/GlobalBody.h"
#include "common/TaskKeeper.h"
#include "session/NodeIndex.h"
#include "session/Session.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct Env;

/// What Global announces to every live page (the home scaffold handles them).
enum class GlobalAction {
    updated,     // a global data update was applied: the scaffold's updateUI
    checkResult, // run the account checks on the last global data (checkGlobalApiResult)
};

/// Options of Global::updateGlobalData: whether the account checks follow 5 s later, and a
/// call-back after a successful update.
struct GlobalUpdateOptions {
    bool needDispatchCheckResult = true;
    std::function<void()> onUpdated{};
};

/// Loads, saves and refreshes the data the whole client renders from: the sections of the last
/// global data body and the persisted local data. It refreshes from the backend on demand and every
/// 30 minutes. The data itself lives in the session (Session), which Global writes through; pages
/// and services read it there.
class Global : public QObject {
    Q_OBJECT
public:
    static constexpr int refreshPeriodMs = 30 * 60 * 1000;
    static constexpr qint64 reuseWindowSeconds = 30;
    static constexpr int checkResultDelayMs = 5000;
    static constexpr int cloudFetchDelayMs = 4300;

    /// Writes through `env.session`, which must be set.
    explicit Global(const Env &env, QObject *parent = nullptr);
    ~Global() override;

    using UpdateOptions = GlobalUpdateOptions;

    /// Once per process: settings times, version, local data, identity, timers, first update.
    QCoro::Task<bool> init();
    QCoro::Task<bool> updateGlobalData(bool force, UpdateOptions options = {});
    /// The same, forced, kept by Global: for whoever cannot wait (a request whose outcome is unknown).
    void refreshInBackground();
    bool updateData(const std::optional<QString> &raw, bool isLocalData = false);
    /// The same, with the text read and checked on a worker thread: the UI thread only applies the
    /// result (a body of thousands of nodes takes longer to read than a frame lasts).
    QCoro::Task<bool> updateDataOffThread(QString raw, bool isLocalData = false);
    void loadGlobalData(const QVariantMap &body);
    /// None gives an empty map; text that is not a JSON object gives none.
    static std::optional<QVariantMap> getApiBodyByRaw(const std::optional<QString> &raw);
    /// Writes the local data under "localData" in one write; false when the store refused it.
    bool save();
    bool shouldShowGuidePage() const;
    void setShowedGuidePage();
    QCoro::Task<bool> renewAccount();

    static QVariantMap defaultLocalData(const QString &appVersion);
    QString guideKey() const { return QStringLiteral("showGuidePageV") + appVersion(); }

    // Reads of the session value.
    const SessionData &data() const { return m_session.value(); }
    Session &session() const { return m_session; }
    bool isInited() const { return m_isInited; }
    QString appVersion() const { return data().appVersion; }
    const QVariantMap &localData() const { return data().local; }
    const QVariantMap &apiBody() const { return data().apiBody; }
    const QVariantMap &uiVisibleData() const { return data().uiVisible; }
    const QVariantMap &pageLinkData() const { return data().pageLinks; }
    const QVariantMap &imageTextData() const { return data().imageTexts; }
    const QVariantMap &enumData() const { return data().enums; }
    const QVariantList &nodeGroupList() const { return data().nodeGroups; }
    /// The keys of the published nodes, read with the last body applied; check `indexes()` against
    /// the groups at hand before trusting it. Null before the first body read here.
    std::shared_ptr<const NodeIndex> nodeIndex() const { return m_nodeIndex; }
    const QVariantList &productGroupList() const { return data().productGroups; }
    const QVariantList &faqGroupList() const { return data().faqGroups; }
    std::optional<qint64> countUnreadMessage() const { return data().unreadCount; }
    QVariant unreadMessageData() const { return data().unreadMessage; }
    bool globalApiLoaded() const { return data().globalApiLoaded; }
    qint64 lastGlobalRequestTime() const { return m_lastGlobalRequestTime; }
    std::optional<AppLifecycleState> appLifecycleState() const { return data().lifecycle; }
    bool isSwitching() const { return data().switching; }

    // Writes, through the session.
    void setLocal(const QString &key, const QVariant &value);
    void setGlobalApiLoaded();
    void setAppLifecycleState(AppLifecycleState state);

    // The signed-in account's record (localData.user) and its fields.
    QVariantMap user() const { return data().user(); }
    QString userString(const QString &key, const QString &defaultValue = {}) const {
        return data().userString(key, defaultValue);
    }
    qint64 userInt(const QString &key, qint64 defaultValue = 0) const {
        return data().userInt(key, defaultValue);
    }
    bool userBool(const QString &key) const;
    QVariantMap selectedNode() const { return data().selectedNode(); }

signals:
    /// A successful body was applied (the tray menu rebuilds on it).
    void globalDataApplied();
    /// globalApiLoaded became true (the splash waits for it).
    void globalApiLoadedChanged();

private:
    QCoro::Task<> runRefreshTimer();
    QCoro::Task<> runCloudFetch();
    QCoro::Task<> dispatchCheckResultLater();
    void broadcast(GlobalAction action) const;
    /// The login token of a body goes with every request from now on.
    void useToken(const QVariantMap &body);
    /// A body's sections, its user and unread messages, and the selection's fresh record, found
    /// through `index`, the keys of the body's node groups (made here when it does not index them).
    static void applySections(SessionData &d, const QVariantMap &body, const NodeIndex *index);
    static QVariantList nodeGroupsOf(const QVariantMap &body);
    /// The text kept for a checked body: the raw text, or the checked body's own when they differ.
    static QString textOf(const QString &raw, const GlobalBody::Checked &checked);
    /// A body read and checked against the last applied one, and the text to keep for it. Pure:
    /// made from copies, on any thread.
    struct ReadBody {
        bool isObject = false;                    // the text was a JSON object
        std::optional<GlobalBody::Checked> checked; // none: no readable code, or no data object
        std::optional<QString> text;              // what the session keeps as the body's text
        std::shared_ptr<const NodeIndex> nodes;   // the keys of an accepted body's nodes
    };
    static ReadBody readBody(const std::optional<QString> &raw, const QVariantMap &current, const QVariantMap &applied);
    bool applyRead(const ReadBody &read, bool isLocalData);

    const Env &m_env;
    Session &m_session;
    std::shared_ptr<int> m_life;
    TaskKeeper m_tasks;
    QVariant m_savedRaw;   // the last raw body applied with code 0: what save() persists
    std::shared_ptr<const NodeIndex> m_nodeIndex; // read with the last body applied with code 0
    QVariantMap m_applied; // that body, read: where a section of the wrong type is taken from
    quint64 m_appliedGeneration = 0; // counts the bodies applied, so a read made meanwhile is checked again
    qint64 m_lastGlobalRequestTime = 0;
    int m_tick = 0;
    bool m_isInited = false;
    bool m_announcedLoaded = false;
};
