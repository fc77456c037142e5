#pragma once

#include "SettingsState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "routers/Router.h"

#include <QtQml/qqmlregistration.h>

class ForcedApiUrlField;
class NodeSettingsStore;

/// The node settings page ("/node/settings"). It owns the forced address field, which the dialog
/// edits in place so typing does not rebuild the page.
class NodeSettingsPage : public Page<SettingsState> {
public:
    using Store = NodeSettingsStore;
    static constexpr const char *view = "qrc:/Pomarel/Node/NodeSettingsView.qml";
    NodeSettingsPage(const Env &env, const RouteParams &params);
    ForcedApiUrlField *forcedApiUrlField() const { return m_forcedApiUrlField; }

private:
    NodeSettingsPage(const Env &env, ForcedApiUrlField *field);
    ForcedApiUrlField *m_forcedApiUrlField;
};

/// The settings page's decisions, by platform and by the service's switches.
namespace SettingsLook {
enum class Os { desktopLinux, macos, windows, android, ios };
/// The platform this build runs on.
Os currentOs();
/// The modes offered: smart (recommended) and global everywhere, manual on desktops.
QList<ProxyModeItem> proxyModeData(Os os, int socks5Port);
/// Which rows of "其他设置" show.
struct OtherRows {
    bool allowLanConnect = false;
    bool autoConnectOnOpen = false;
    bool setProxyToTelegram = false;
    bool copyHttpProxies = false;
    bool copySubscribeLink = false;
    bool any() const {
        return allowLanConnect || autoConnectOnOpen || setProxyToTelegram || copyHttpProxies ||
               copySubscribeLink;
    }
};
OtherRows otherRows(Os os, bool rssFlag, bool productFlag);
/// The state as the page opens: the stored port, mode and switches.
SettingsState initialState(const Env &env, Os os);
} // namespace SettingsLook

/// What NodeSettingsView.qml binds to.
class NodeSettingsStore : public StoreOf<NodeSettingsPage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(QVariantList modes READ modes NOTIFY changed)
    Q_PROPERTY(bool allowLanConnect READ allowLanConnect NOTIFY changed)
    Q_PROPERTY(bool autoConnectOnOpen READ autoConnectOnOpen NOTIFY changed)
    Q_PROPERTY(bool openOnStart READ openOnStart NOTIFY changed)
    Q_PROPERTY(QString allowLanSubtitle READ allowLanSubtitle NOTIFY changed)
    Q_PROPERTY(QVariantMap otherRows READ otherRows NOTIFY changed)
    Q_PROPERTY(bool developerSection READ developerSection NOTIFY changed)
    Q_PROPERTY(QString forcedApiUrl READ forcedApiUrl NOTIFY changed)
public:
    explicit NodeSettingsStore(NodeSettingsPage *page);

    QVariantList modes() const;
    bool allowLanConnect() const { return state().allowLanConnect; }
    bool autoConnectOnOpen() const { return state().autoConnectOnOpen; }
    bool openOnStart() const { return state().openOnStart; }
    QString allowLanSubtitle() const;
    QVariantMap otherRows() const;
    bool developerSection() const;
    QString forcedApiUrl() const;

    Q_INVOKABLE void setProxyMode(int mode);
    Q_INVOKABLE void setAllowLanConnect(bool on);
    Q_INVOKABLE void setAutoConnectOnOpen(bool on);
    Q_INVOKABLE void setOpenOnStart(bool on);
    Q_INVOKABLE void tapSetProxyToTelegram();
    Q_INVOKABLE void tapCopyHttpProxies();
    Q_INVOKABLE void tapTitle();
    Q_INVOKABLE void pressEditForcedApiUrl();
    Q_INVOKABLE void openSubscribe();
    Q_INVOKABLE void back();
};
