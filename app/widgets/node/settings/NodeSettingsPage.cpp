/*
 * Builds the node settings page: the state it opens with, the platform rules for which modes and
 * rows show, and the store the view binds to. initialState reads the stored port, mode and
 * switches from the session, the settings and autostart. The page owns the forced address field
 * and hands it to the effect. The store turns state into view values and forwards each user action
 * to the page as an action.
 */
#include "NodeSettingsPage.h"

#include "ForcedApiUrlField.h"
#include "SettingsAction.h"
#include "SettingsEffect.h"
#include "SettingsReducer.h"
#include "common/Logger.h"
#include "proxy/ProxyMode.h"
#include "proxy/ProxyService.h"
#include "common/Settings.h"
#include "common/Tools.h"
#include "common/Env.h"
#include "platform/Autostart.h"
#include "session/Session.h"

namespace SettingsLook {

// Fixed at compile time; any platform other than the four named ones counts as desktop Linux.
Os currentOs() {
#if defined(Q_OS_MACOS)
    return Os::macos;
#elif defined(Q_OS_WIN)
    return Os::windows;
#elif defined(Q_OS_ANDROID)
    return Os::android;
#elif defined(Q_OS_IOS)
    return Os::ios;
#else
    return Os::desktopLinux;
#endif
}

namespace {
bool isDesktop(Os os) {
    return os == Os::desktopLinux || os == Os::macos || os == Os::windows;
}
} // namespace

QList<ProxyModeItem> proxyModeData(Os os, int socks5Port) {
    QList<ProxyModeItem> items{
        {ProxyMode::smart, QStringLiteral("assets/images/smart_mode.png"),
         QStringLiteral("根据访问域名和IP规则国内外分流"), QStringLiteral("推荐")},
        {ProxyMode::global, QStringLiteral("assets/images/global_mode.png"),
         QStringLiteral("所有流量都经过代理服务器，访问国内服务较慢"), QString()},
    };
    // Manual mode, whose description names the socks5 port, is offered on desktops only; elsewhere
    // the list holds smart and global.
    if (isDesktop(os))
        items.push_back({ProxyMode::manual, QStringLiteral("assets/images/manual_mode.png"),
                         "流量直连，仅开启代理服务，socks5端口 " + QString::number(socks5Port), QString()});
    return items;
}

OtherRows otherRows(Os os, bool rssFlag, bool productFlag) {
    OtherRows rows;
    rows.allowLanConnect = isDesktop(os);
    rows.autoConnectOnOpen = isDesktop(os);
    rows.setProxyToTelegram = os == Os::macos || os == Os::windows;
    rows.copyHttpProxies = os == Os::macos || os == Os::desktopLinux;
    // The subscribe link needs the rss switch everywhere, and on iOS the product switch as well.
    rows.copySubscribeLink = rssFlag && (os != Os::ios || productFlag);
    return rows;
}

SettingsState initialState(const Env &env, Os os) {
    SettingsState s;
    const QVariantMap local = env.session ? env.session->value().local : QVariantMap();
    qint64 port =
        Tools::getIntValue(local, {QStringLiteral("socks5ProxyPort")}, ProxyService::defaultSocks5Port);
    // A stored port outside 2 to 65534, such as 0 or 70000, falls back to the default, and so does
    // a missing one.
    if (port < 2 || port > 65534)
        port = ProxyService::defaultSocks5Port;
    s.socks5ProxyPort = static_cast<int>(port);
    s.proxyModeCurrent = static_cast<int>(
        Tools::getIntValue(local, {QStringLiteral("selectedProxyMode")}, ProxyMode::defaultMode));
    s.proxyModeData = proxyModeData(os, s.socks5ProxyPort);
    if (Settings *settings = env.settings) {
        // Only a stored true counts as on; a missing key or any other value reads as off.
        s.allowLanConnect = settings->getNode(QStringLiteral("nodeAllowLanConnect")) == QVariant(true);
        s.autoConnectOnOpen = settings->getNode(QStringLiteral("nodeAutoConnectOnOpen")) == QVariant(true);
        s.developerOptions = settings->getSystem(QStringLiteral("developerOptions")) == QVariant(true);
        // The long-press count starts at 0 with developer options on and at 1 with them off; the
        // effect reads it on the next title press.
        s.titleLongPressCount = s.developerOptions ? 0 : 1;
        s.forcedApiUrl = settings->getSystem(QStringLiteral("forcedApiUrl")).toString();
    }
    // The desktop's own entry, so one the user removed reads as off.
    if (Autostart *autostart = env.platform.autostart) {
        s.openOnStartAvailable = true;
        s.openOnStart = autostart->isEnabled();
    }
    return s;
}

} // namespace SettingsLook

// The public constructor creates the field and delegates, so the private one can take ownership of
// it.
NodeSettingsPage::NodeSettingsPage(const Env &env, const RouteParams &)
    : NodeSettingsPage(env, new ForcedApiUrlField) {}

NodeSettingsPage::NodeSettingsPage(const Env &env, ForcedApiUrlField *field)
    : Page<SettingsState>(env, SettingsLook::initialState(env, SettingsLook::currentOs()),
                          buildSettingsReducer(), buildSettingsEffect(field))
    , m_forcedApiUrlField(field) {
    // Parenting ties the field's lifetime to the page; the effect built above holds it only
    // through a QPointer.
    field->setParent(this);
    // The field opens with the stored address, so the dialog starts from it.
    field->setText(state().forcedApiUrl);
}

NodeSettingsStore::NodeSettingsStore(NodeSettingsPage *page)
    : StoreOf(page) {
    // Every state change logs the current mode's name.
    connect(this, &PageStore::changed, this, [this] {
        Logger::of(QStringLiteral("/node/settings/view"))
            .log("重构: 连接设置: " + ProxyMode::parseName(state().proxyModeCurrent));
    });
}

QVariantList NodeSettingsStore::modes() const {
    const SettingsState &s = state();
    QVariantList list;
    // Each offered mode becomes one map for the view; "chosen" is true for the entry whose mode
    // equals the current one.
    for (const ProxyModeItem &m : s.proxyModeData)
        list.push_back(QVariantMap{
            {QStringLiteral("mode"), m.mode},
            {QStringLiteral("name"), ProxyMode::parseName(m.mode)},
            {QStringLiteral("nameTag"), m.nameTag},
            {QStringLiteral("image"), m.imagePath},
            {QStringLiteral("description"), m.description},
            {QStringLiteral("chosen"), m.mode == s.proxyModeCurrent},
        });
    return list;
}

QString NodeSettingsStore::allowLanSubtitle() const {
    // Read from the session's local data, with the default when missing; the HTTP port shown is
    // one below it, so 1081 gives 1080.
    const qint64 port = Tools::getIntValue(state().session.local, {QStringLiteral("socks5ProxyPort")},
                                           ProxyService::defaultSocks5Port);
    return "当前HTTP代理端口: " + QString::number(port - 1);
}

QVariantMap NodeSettingsStore::otherRows() const {
    const bool rss = state().session.visible(QStringLiteral("node_settings_rss"));
    const bool product = state().session.visible(QStringLiteral("global_entry_product"));
    const SettingsLook::OtherRows r = SettingsLook::otherRows(SettingsLook::currentOs(), rss, product);
    // The open-on-start row shows only where the auto-connect row shows, which is on desktops, and
    // only when an autostart service existed at open.
    return {
        {QStringLiteral("any"), r.any()},
        {QStringLiteral("allowLanConnect"), r.allowLanConnect},
        {QStringLiteral("autoConnectOnOpen"), r.autoConnectOnOpen},
        {QStringLiteral("openOnStart"), r.autoConnectOnOpen && state().openOnStartAvailable},
        {QStringLiteral("setProxyToTelegram"), r.setProxyToTelegram},
        {QStringLiteral("copyHttpProxies"), r.copyHttpProxies},
        {QStringLiteral("copySubscribeLink"), r.copySubscribeLink},
    };
}

bool NodeSettingsStore::developerSection() const {
    return state().developerOptions;
}

QString NodeSettingsStore::forcedApiUrl() const {
    return state().forcedApiUrl;
}

void NodeSettingsStore::setProxyMode(int mode) {
    // Each invokable forwards one action to the page; the effect and reducer do the work.
    m_page->dispatch(SettingsActionCreator::setProxyMode(mode));
}
void NodeSettingsStore::setAllowLanConnect(bool on) {
    m_page->dispatch(SettingsActionCreator::setAllowLanConnect(on));
}
void NodeSettingsStore::setOpenOnStart(bool on) {
    dispatch(SettingsActionCreator::setOpenOnStart(on));
}

void NodeSettingsStore::setAutoConnectOnOpen(bool on) {
    m_page->dispatch(SettingsActionCreator::setAutoConnectOnOpen(on));
}
void NodeSettingsStore::tapSetProxyToTelegram() {
    m_page->dispatch(SettingsActionCreator::tapSetProxyToTelegram());
}
void NodeSettingsStore::tapCopyHttpProxies() {
    m_page->dispatch(SettingsActionCreator::tapCopyHttpProxies());
}
void NodeSettingsStore::tapTitle() {
    m_page->dispatch(SettingsActionCreator::onLongPressTitle());
}
void NodeSettingsStore::pressEditForcedApiUrl() {
    m_page->dispatch(SettingsActionCreator::onPressEditForcedApiUrl());
}
void NodeSettingsStore::openSubscribe() {
    m_page->dispatch(SettingsActionCreator::openSubscribe());
}
void NodeSettingsStore::back() {
    m_page->dispatch(SettingsActionCreator::back());
}
