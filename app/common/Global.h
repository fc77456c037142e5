#pragma once

#include "framework/Action.h"
#include "framework/Context.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PageBase;
struct Env;

/// Where an update sends its scaffold actions: a page, or the context an effect holds.
/// Sending to a dead page does nothing.
class PageTarget {
public:
    PageTarget() = default;
    PageTarget(PageBase *page);
    template <class S>
    PageTarget(Context<S> ctx)
        : m_alive([ctx] { return ctx.alive(); })
        , m_dispatch([ctx](const Action &a) { ctx.dispatch(a); }) {}

    explicit operator bool() const { return m_alive && m_alive(); }
    void dispatch(const Action &action) const;

private:
    std::function<bool()> m_alive;
    std::function<void(const Action &)> m_dispatch;
};

/// Options of Global::updateGlobalData: where the scaffold actions go (default: the scaffold),
/// whether the account checks follow 5 s later, and a call-back after a successful update.
struct GlobalUpdateOptions {
    PageTarget ctx{};
    bool needDispatchCheckResult = true;
    std::function<void()> onUpdated{};
};

/// The record the whole client renders from: the sections of the last global data body, the
/// persisted local data, and the process-wide values pages share (scaffold context, lifecycle).
/// It refreshes the data from the backend on demand and every 30 minutes, and saves local data.
class Global : public QObject {
    Q_OBJECT
public:
    static constexpr int refreshPeriodMs = 30 * 60 * 1000;
    static constexpr qint64 reuseWindowSeconds = 30;
    static constexpr int checkResultDelayMs = 5000;
    static constexpr int cloudFetchDelayMs = 4300;

    explicit Global(const Env &env, QObject *parent = nullptr);
    ~Global() override;

    bool isInited = false;
    QString appVersion;
    QVariantMap localData;
    QVariantMap apiBody;
    QVariantMap uiVisibleData;
    QVariantMap pageLinkData;
    QVariantMap imageTextData;
    QVariantMap enumData;
    QVariantList nodeGroupList;
    QVariantList productGroupList;
    QVariantList faqGroupList;
    std::optional<qint64> countUnreadMessage;
    QVariant unreadMessageData; // invalid when none
    bool globalApiLoaded = false;
    void setGlobalApiLoaded();
    qint64 lastGlobalRequestTime = 0;
    QPointer<PageBase> scaffoldContext;
    std::optional<AppLifecycleState> appLifecycleState;
    /// A connect or disconnect is under way. The scaffold keeps it in step with its own switching
    /// state; the node list ignores presses meanwhile and its app bar says so.
    bool isSwitching() const { return m_isSwitching; }
    void setSwitching(bool switching);
    /// Broadcast after a renewed account was applied (the node page's reload, the user home's
    /// update); filled by the composition root with the pages' actions.
    std::vector<Action> renewBroadcastActions;

    using UpdateOptions = GlobalUpdateOptions;

    /// Once per process: settings times, version, local data, identity, timers, first update.
    QCoro::Task<bool> init();
    QCoro::Task<bool> updateGlobalData(bool force, UpdateOptions options = {});
    bool updateData(const std::optional<QString> &raw, bool isLocalData = false);
    void loadGlobalData(const QVariantMap &body);
    /// None gives an empty map; text that is not a JSON object gives none.
    static std::optional<QVariantMap> getApiBodyByRaw(const std::optional<QString> &raw);
    /// Writes localData under "localData" in one write; false when the store refused it.
    bool save();
    bool shouldShowGuidePage() const;
    void setShowedGuidePage();
    QCoro::Task<bool> renewAccount();

    static QVariantMap defaultLocalData(const QString &appVersion);
    QString guideKey() const { return QStringLiteral("showGuidePageV") + appVersion; }

    // The signed-in account's record (localData.user) and its fields.
    QVariantMap user() const;
    QString userString(const QString &key, const QString &defaultValue = {}) const;
    qint64 userInt(const QString &key, qint64 defaultValue = 0) const;
    bool userBool(const QString &key) const;
    QVariantMap selectedNode() const;

signals:
    /// A successful body was applied (the tray menu rebuilds on it).
    void globalDataApplied();
    /// globalApiLoaded became true (the splash waits for it).
    void globalApiLoadedChanged();
    void switchingChanged(bool switching);

private:
    QCoro::Task<> runRefreshTimer();
    QCoro::Task<> runCloudFetch();
    QCoro::Task<> dispatchCheckResultLater(PageTarget target);
    void keep(QCoro::Task<> task);

    const Env &m_env;
    std::shared_ptr<int> m_life;
    std::vector<QCoro::Task<>> m_tasks;
    QVariant m_savedRaw; // the last raw body applied with code 0: what save() persists
    int m_tick = 0;
    bool m_isSwitching = false;
};
