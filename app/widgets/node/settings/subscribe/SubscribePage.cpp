/*
 * Builds the subscription page. SubscribeList turns the user's subscription link, invite code and
 * the service's doc links into groups of client entries. Each entry has the link form that client
 * reads and, where the client supports it, an import address that embeds that link encoded.
 * SubscribePage starts from an empty state and wires in the reducer and the effect. SubscribeStore
 * forwards QML taps to the page as actions, filtering tutorial taps first.
 */
#include "SubscribePage.h"

#include "SubscribeAction.h"
#include "SubscribeEffect.h"
#include "SubscribeReducer.h"
#include "common/Logger.h"
#include "common/Tools.h"
#include "common/Env.h"
#include "session/Session.h"

#include <QUrl>

namespace SubscribeList {

// The characters a URI component keeps as they are besides letters, digits and "-._~".
static const QByteArray componentKeeps = QByteArrayLiteral("!*'()");

// Every UTF-8 byte outside letters, digits, "-._~" and "!*'()" is percent-encoded. Example: "a
// b/c" becomes "a%20b%2Fc".
QString enc(const QString &text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text, componentKeeps));
}

QString encq(const QString &text) {
    // The space is first kept raw so that it can then become '+'. A literal '+' was already
    // encoded as %2B, so the two stay distinct: "Ab c+d" becomes "Ab+c%2Bd".
    QByteArray out = QUrl::toPercentEncoding(text, componentKeeps + ' ');
    out.replace(' ', '+');
    return QString::fromLatin1(out);
}

namespace {

// The name and describe arguments are UTF-8 literals. url, install and docUrl are prepared
// strings; an empty install or docUrl means the row offers no import or no tutorial.
QVariantMap entry(const char *key, const char *name, const char *describe, const QString &url,
                  const QString &install, const QString &docUrl) {
    return {
        {QStringLiteral("key"), QString::fromUtf8(key)},
        {QStringLiteral("name"), QString::fromUtf8(name)},
        {QStringLiteral("describe"), QString::fromUtf8(describe)},
        {QStringLiteral("url"), url},
        {QStringLiteral("install"), install},
        {QStringLiteral("docUrl"), docUrl},
    };
}

QVariantMap group(const char *type, const char *name, QVariantList software) {
    return {
        {QStringLiteral("clientType"), QString::fromUtf8(type)},
        {QStringLiteral("name"), QString::fromUtf8(name)},
        {QStringLiteral("softwareList"), software},
    };
}

} // namespace

QVariantList build(const QString &s, const QString &inviteCode, const QVariantMap &pageLinkData) {
    const QString b = QString::fromLatin1(s.toUtf8().toBase64());
    const QString r = QStringLiteral("Pomarel-") + inviteCode;
    // Looks up the nested path docs → key in the service's page links.
    const auto doc = [&pageLinkData](const char *key) {
        return Tools::getStringValue(pageLinkData, {QStringLiteral("docs"), QString::fromLatin1(key)});
    };
    const QString ch = s + "/ch", chr = s + "/chr", sfd = s + "/sfd", vrn = s + "/vrn";
    // Two Android rows share this import address.
    const QString sagernet = "sn://subscription?url=" + enc(vrn) + "&name=" + encq(r);
    // Rows built with {} for install or docUrl get empty texts there, so they offer no import or
    // no tutorial.
    return {
        group("ios", "iOS",
              {entry("shadowrocket", "Shadowrocket", "🚀 iOS代理工具客户端，俗称小火箭。", s,
                     "shadowrocket://add/sub://" + b + "?remarks=" + encq(r), doc("ios_shadowrocket")),
               entry("quanx", "Quantumult X", "⭕️ 一款强大的自定义代理网络工具。",
                     s + "/qx", {}, {}),
               entry("stash", "Stash", "易用且强劲的规则代理工具，兼容Clash。", ch,
                     "clash://install-config?url=" + enc(ch), {}),
               entry("loon", "Loon", "🎈 一款强大的网络调试工具。", s + "/lon", {}, {})}),
        group("android", "安卓",
              {entry("clashr", "Clash for Android", "🐱 基于规则集的跨平台隧道代理核心。", chr,
                     "clash://install-config?url=" + enc(chr) + "&name=" + encq(r), doc("android_clash")),
               entry("surfboard", "Surfboard", "🏄🏿 安卓代理工具，兼容对标Surge配置。",
                     sfd, "surfboard:///install-config?url=" + enc(sfd) + "&name=" + encq(r), {}),
               entry("sagernet", "SagerNet", "适用于Android的通用代理工具链。", vrn, sagernet, {}),
               entry("anxray", "AnXray", "Xray团队基于SagerNet二次开发。", vrn, sagernet, {}),
               entry("v2rayng", "v2rayNG", "安卓代理工具，支持Xray/v2fly核心。", vrn,
                     "v2rayng://install-config?url=" + enc(vrn) + "&name=" + encq(r), {})}),
        group("windows", "Windows",
              {entry("clash", "Clash For Windows", "🐱 基于规则集的跨平台隧道代理核心。", ch,
                     "clash://install-config?url=" + enc(ch), doc("windows_clash")),
               entry("v2rayn", "v2rayN", "一款运行在Windows平台的V2Ray客户端。", vrn, {}, {})}),
        group("mac", "macOS",
              {entry("clash", "Clash", "🐱 基于规则集的跨平台隧道代理核心。", ch,
                     "clash://install-config?url=" + enc(ch), doc("mac_clash")),
               entry("surge4", "Surge 4", "一款面向专业开发者的的网络代理工具。", s + "/sg4", {}, {})}),
        group("linux", "Linux",
              {entry("trojanqt", "Trojan-QT", "一款跨平台的trojan协议图形化客户端。", s, {},
                     doc("linux_trojanqt"))}),
    };
}

} // namespace SubscribeList

// The client list starts empty; the reducer fills it when a session change arrives.
SubscribePage::SubscribePage(const Env &env, const RouteParams &)
    : Page<SubscribeState>(env, SubscribeState{}, buildSubscribeReducer(), buildSubscribeEffect()) {}

SubscribeStore::SubscribeStore(SubscribePage *page)
    : StoreOf(page) {
    Logger::of(QStringLiteral("/node/settings/subscribe/view")).log(QStringLiteral("重构: 第三方客户端订阅"));
}

void SubscribeStore::tapCopyLink(const QVariantMap &entry) {
    m_page->dispatch(SubscribeActionCreator::tapCopyLink(entry));
}
void SubscribeStore::tapOneKeyImport(const QVariantMap &entry) {
    m_page->dispatch(SubscribeActionCreator::tapOneKeyImport(entry));
}
// Rows with an empty docUrl are dropped here, so no tutorial action is dispatched for them.
void SubscribeStore::tapTutorial(const QVariantMap &entry) {
    if (!entry.value(QStringLiteral("docUrl")).toString().isEmpty())
        m_page->dispatch(SubscribeActionCreator::tapTutorial(entry));
}
void SubscribeStore::back() {
    m_page->dispatch(SubscribeActionCreator::back());
}
