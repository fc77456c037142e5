/*
 * Builds the user home page, which adds a user-info child component working on
 * UserState::userInfo. UserHomeLook turns session data into cards of row maps for QML: which rows
 * appear, with which icon, hint and markers. Each row carries an "action" value ("route", "entry",
 * "about", "version", "download") that UserHomeStore::pressRow turns back into the matching
 * UserAction for the effect.
 */
#include "UserHomePage.h"

#include "UserAction.h"
#include "UserEffect.h"
#include "UserReducer.h"
#include "build_config.h"
#include "common/Env.h"
#include "common/Kplatform.h"
#include "common/Tools.h"
#include "session/Session.h"

#include <QUrl>

namespace {

UserState initialState(const Env &env) {
    UserState s;
    // Without a session the user info starts from an empty SessionData.
    s.userInfo = initialUserInfo(env.settings, env.session ? env.session->value() : SessionData{}, QString());
    return s;
}

} // namespace

UserHomePage::UserHomePage(const Env &env, const RouteParams &)
    : Page<UserState>(env, initialState(env), buildUserReducer(), buildUserEffect()) {
    // The child's reducer and effect see only the userInfo member, reached through
    // memberConnector.
    addComponent<UserInfoState>(memberConnector(&UserState::userInfo), buildUserInfoReducer(),
                                buildUserInfoEffect());
}

namespace UserHomeLook {

namespace {

QString text(const QVariantMap &map, const char *key) {
    return Tools::getStringValue(map, {QString::fromLatin1(key)});
}

// Defaults shared by fixed rows: no gift, an arrow, no red dot, and space for a hint only when
// there is one. The icon name passes through iconGlyph, so an unknown name gives an empty glyph.
// The title is read as UTF-8 because the callers pass Chinese literals.
QVariantMap fixedRow(const char *kind, const char *icon, const char *title, const QString &hint) {
    return {{"kind", QString::fromLatin1(kind)},
            {"icon", iconGlyph(QString::fromLatin1(icon))},
            {"title", QString::fromUtf8(title)},
            {"hint", hint},
            {"hintSpace", !hint.isEmpty()},
            {"gift", false},
            {"arrow", true},
            {"redDot", false}};
}

QVariantMap routeRow(const char *kind, const char *icon, const char *title, const char *route,
                     const QString &hint = {}) {
    // pressRow reads "action" and "route" to dispatch openRoute.
    QVariantMap row = fixedRow(kind, icon, title, hint);
    row.insert("action", QStringLiteral("route"));
    row.insert("route", QString::fromLatin1(route));
    return row;
}

// A service-supplied entry; none when it has no title to show or is not a map.
std::optional<QVariantMap> entryRow(const QVariant &value) {
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap entry = value.toMap();
    const QString title = text(entry, "title");
    // A title of only spaces counts as missing: "  " gives no row.
    if (title.trimmed().isEmpty())
        return std::nullopt;
    const QString hint = text(entry, "hint_text");
    // The whole entry is kept under "entry" so pressRow can hand it to autoHandMenuTap. Its
    // icon_url goes through iconGlyph, so only known icon names show a glyph.
    return QVariantMap{{"kind", QStringLiteral("entry")},
                       {"icon", iconGlyph(text(entry, "icon_url"))},
                       {"title", title},
                       {"hint", hint},
                       {"hintSpace", !hint.isEmpty()},
                       {"gift", false},
                       {"arrow", true},
                       {"redDot", false},
                       {"action", QStringLiteral("entry")},
                       {"entry", entry}};
}

QVariantList entryRows(const QVariant &list) {
    QVariantList rows;
    // A value that is not a list gives no rows; items without a usable title are skipped.
    for (const QVariant &e : list.toList())
        if (auto row = entryRow(e))
            rows << *row;
    return rows;
}

// An entry shown only with a target ("agent_data", "vip_apple_id").
void addTargetEntry(QVariantList &rows, const QVariant &value) {
    // A non-empty jump_target is required on top of entryRow's title check.
    if (value.typeId() == QMetaType::QVariantMap && !text(value.toMap(), "jump_target").isEmpty())
        if (auto row = entryRow(value))
            rows << *row;
}

} // namespace

bool signedIn(const QVariantMap &user) {
    const QVariant email = user.value(QStringLiteral("email"));
    // An email that is missing, empty or not a string, a number for instance, means signed out.
    return email.typeId() == QMetaType::QString && !email.toString().isEmpty();
}

// No badge for zero or fewer; 5 → "5", 99 → "99", 100 → "99+".
QString badgeText(qint64 unread) {
    if (unread <= 0)
        return {};
    return unread > 99 ? QStringLiteral("99+") : QString::number(unread);
}

QString iconGlyph(const QString &menuIcon) {
    // Built once on the first call; a name not listed gives an empty string.
    static const QHash<QString, QString> glyphs{
        {"invite_icon", "card_giftcard"},      {"cup_icon", "workspace_premium"},
        {"faq_icon", "help_outline"},          {"feedback_icon", "feedback"},
        {"bind_account", "link"},              {"devices_icon", "devices"},
        {"change_pwd_icon", "vpn_key"},        {"switch_account_icon", "swap_horiz"},
        {"about_us_icon", "info_outline"},     {"update_icon", "system_update"},
        {"downloads_icon", "file_download"},
    };
    return glyphs.value(menuIcon);
}

// Cards come in a fixed order, prefix, card1, card2, card3, suffix, and a card without rows is
// left out. Each visible() flag comes from the session. Signed out, only the invite, FAQ, Apple ID
// entry, card3 and suffix rows can appear.
QVariantList cards(const SessionData &s) {
    const QVariantMap user = s.user();
    const bool in = signedIn(user);
    const QVariantMap menu = s.pageLinks.value(QStringLiteral("me_menu")).toMap();
    auto on = [&](const char *key) { return s.visible(QString::fromLatin1(key)); };
    QVariantList out;
    auto addCard = [&](const char *key, QVariantList rows) {
        if (!rows.isEmpty())
            out << QVariantMap{{"key", QString::fromLatin1(key)}, {"rows", rows}};
    };

    if (in)
        addCard("prefix", entryRows(menu.value(QStringLiteral("prefix_list"))));

    QVariantList card1;
    if (in)
        addTargetEntry(card1, menu.value(QStringLiteral("agent_data")));
    // Unlike the rows that follow, the invite row needs no sign-in; its gift label falls back to a
    // fixed text when the session gives none.
    if (on("mine_invite_friend")) {
        QVariantMap invite = routeRow("jumpToInvite", "invite_icon", "好友邀请", "/user/invite");
        invite.insert("gift", true);
        const QString giftText = text(s.imageTexts, "invite_hint_text");
        invite.insert("giftText", giftText.isEmpty() ? QStringLiteral("邀请有礼") : giftText);
        card1 << invite;
    }
    if (in && on("mine_vip_time_bill"))
        card1 << routeRow("jumpToBill", "cup_icon", "权益记录", "/user/bill");
    if (on("mine_entry_faq"))
        card1 << routeRow("jumpToFaq", "faq_icon", "常见问题", "/misc/faq");
    if (in && on("mine_entry_feedback"))
        card1 << routeRow("jumpToFeedback", "feedback_icon", "问题反馈", "/user/feedback");
    addCard("card1", card1);

    QVariantList card2;
    // The Apple ID entry needs only a target, while agent_data also needs a signed-in user.
    addTargetEntry(card2, menu.value(QStringLiteral("vip_apple_id")));
    if (in && on("mine_entry_account_bind"))
        card2 << routeRow("jumpToBindAccount", "bind_account", "账号绑定", "/user/account/bind",
                          QStringLiteral("当前为临时账号"));
    if (in && on("mine_device_management"))
        card2 << routeRow("jumpToDeviceManagement", "devices_icon", "设备管理", "/user/device-management",
                          text(user, "hint_text_device"));
    if (in && on("mine_change_password"))
        card2 << routeRow("jumpToChangePassword", "change_pwd_icon", "密码修改", "/user/account/change-password");
    if (in && on("mine_account_change"))
        card2 << routeRow("jumpToSwitchAccount", "switch_account_icon", "账号切换", "/user/account/switch");
    addCard("card2", card2);

    // Without a downloads link the whole third card is omitted, about and version rows included.
    if (!text(s.pageLinks, "downloads").isEmpty()) {
        QVariantList card3;
        if (!text(s.pageLinks, "about").isEmpty() && on("mine_entry_about")) {
            const QString shortAddress = text(s.pageLinks, "short");
            // The hint shows the session's short address, or the build's permanent address when
            // the short one is empty.
            QVariantMap about = fixedRow("jumpToAbout", "about_us_icon", "关于我们",
                                         QStringLiteral("永久网址: ") +
                                             (shortAddress.isEmpty() ? QString::fromUtf8(BuildConfig::permanentWebAddress)
                                                                     : shortAddress));
            about.insert("action", QStringLiteral("about"));
            card3 << about;
        }
        if (on("mine_update_version")) {
            const QVariantMap version = versionData(s.apiBody);
            const bool needUpdate = Tools::getBoolValue(version, {QStringLiteral("need_update")});
            QVariantMap row = fixedRow("jumpToUpdate", "update_icon", "版本更新", text(version, "version_hint_text"));
            // The version row never reserves hint space; its arrow and red dot appear only when
            // need_update is true.
            row.insert("hintSpace", false);
            row.insert("arrow", needUpdate);
            row.insert("redDot", needUpdate);
            row.insert("action", QStringLiteral("version"));
            card3 << row;
        }
        if (on("mine_other_download")) {
            const bool phone = Kplatform::isAndroid() || Kplatform::isIOS();
            QVariantMap row = fixedRow("jumpToDownloadOtherPlatform", "downloads_icon",
                                       phone ? "下载桌面端" : "下载移动端", {});
            row.insert("action", QStringLiteral("download"));
            card3 << row;
        }
        addCard("card3", card3);
    }

    // Suffix entries show signed in or not.
    addCard("suffix", entryRows(menu.value(QStringLiteral("suffix_list"))));
    return out;
}

QVariantMap versionData(const QVariantMap &apiBody) {
    // Reads apiBody.data.app_version_data; anything that is not a map becomes an empty map, which
    // versionDialog treats as no update.
    const QVariant v = Tools::getValue(apiBody, {QStringLiteral("data"), QStringLiteral("app_version_data")});
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

std::optional<DialogSpec> versionDialog(const QVariantMap &version) {
    // A missing or false need_update gives no dialog, and showVersion then reports the latest
    // version instead.
    if (!Tools::getBoolValue(version, {QStringLiteral("need_update")}))
        return std::nullopt;
    DialogSpec spec;
    spec.header = DialogSpec::Header::custom;
    spec.headerIcon = QStringLiteral("cloud_upload");
    spec.title = QStringLiteral("版本更新");
    spec.body = QStringLiteral("最新版本v") + text(version, "version_name") + QStringLiteral("，更新内容: \n") +
                text(version, "update_text");
    spec.yesText = QStringLiteral("前往下载");
    spec.noText = QStringLiteral("下次再说");
    spec.entry = DialogSpec::Entry::fromBottom;
    spec.dismissOnTapOutside = true;
    spec.dismissOnBackKey = true;
    return spec;
}

QString webviewLocation(const QString &title, const QString &address) {
    // Both parts are percent-encoded, so "a&b" becomes "a%26b" and a "&" or "?" in the address
    // cannot break the query.
    return QStringLiteral("/misc/webview?title=") + QString::fromLatin1(QUrl::toPercentEncoding(title)) +
           QStringLiteral("&url=") + QString::fromLatin1(QUrl::toPercentEncoding(address));
}

bool openableAddress(const QString &address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return scheme == QLatin1String("tg") || scheme == QLatin1String("mailto");
}

} // namespace UserHomeLook

UserHomeStore::UserHomeStore(UserHomePage *page)
    : StoreOf(page)
    , m_userInfo(new UserInfoCardModel(page, [page] { return page->state().userInfo; }, this)) {}

QString UserHomeStore::serverTime() const {
    // Empty when imageTexts has no server_time.
    return Tools::getStringValue(state().session.imageTexts, {QStringLiteral("server_time")});
}

QString UserHomeStore::versionText() const {
    return QStringLiteral("Pomarel V") + Tools::getAppVersionDisplay(state().session.appVersion);
}

void UserHomeStore::pressRow(const QVariantMap &row) {
    // A row with a missing or unknown action does nothing.
    const QString action = row.value(QStringLiteral("action")).toString();
    if (action == QLatin1String("route"))
        dispatch(UserActionCreator::openRoute(row.value(QStringLiteral("route")).toString()));
    else if (action == QLatin1String("entry"))
        dispatch(UserActionCreator::autoHandMenuTap(row.value(QStringLiteral("entry")).toMap()));
    else if (action == QLatin1String("about"))
        dispatch(UserActionCreator::openAbout());
    else if (action == QLatin1String("version"))
        dispatch(UserActionCreator::tapUpdateVersionMenu());
    else if (action == QLatin1String("download"))
        dispatch(UserActionCreator::tapDownloadOtherPlatform());
}

void UserHomeStore::pressBell() {
    dispatch(UserActionCreator::jumpToMessageList());
}

void UserHomeStore::pullToRefresh() {
    dispatch(UserActionCreator::pullToRefresh());
}

void UserHomeStore::toggleTheme() {
    dispatch(UserActionCreator::toggleTheme());
}
