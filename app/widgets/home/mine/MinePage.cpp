/*
 * Turns the session's user record into what the "我的" tab's view binds to. The MineLook functions
 * are pure: each reads a user QVariantMap and returns a display string or a list of QVariantMap
 * rows. MineStore getters read the page state's session on every call and pass it to MineLook, so
 * any state change followed by the changed signal recomputes every property. The store's two
 * invokables only dispatch actions, which the reducer and effect built in the page constructor
 * receive.
 */
#include "MinePage.h"

#include "MineAction.h"
#include "MineEffect.h"
#include "MineReducer.h"
#include "common/Kplatform.h"
#include "common/Tools.h"

namespace MineLook {

// An empty e-mail value, whether absent or blank, falls back to the device-account label.
QString accountTitle(const QVariantMap &user) {
    const QString email = Tools::getStringValue(user, {"email"});
    return email.isEmpty() ? QStringLiteral("设备账号") : email;
}

// The order of the fields array fixes the row order. For example, a user with only vip_level_name
// set yields one row, {label "当前套餐", value that name}.
QVariantList planLines(const QVariantMap &user) {
    QVariantList lines;
    const std::pair<const char *, const char *> fields[] = {
        {"当前套餐", "vip_level_name"}, {"套餐时长", "vip_time_text"}, {"本期流量", "flow_cycle_info_text"}};
    for (const auto &[label, key] : fields) {
        QString value = Tools::getStringValue(user, {QString::fromLatin1(key)});
        // The traffic summary names itself; the label says it already.
        value.remove(QStringLiteral("本周期流量: "));
        // This test runs after the prefix is removed, so a traffic text that held only the prefix
        // produces no row.
        if (!value.isEmpty())
            lines << QVariantMap{{"label", QString::fromUtf8(label)}, {"value", value}};
    }
    return lines;
}

QVariantList menuRows(const QVariantMap &user) {
    // This flag picks the second row: account binding for a temporary account, password change
    // otherwise.
    const bool temporary = Tools::getBoolValue(user, {QStringLiteral("is_temporary")});
    auto row = [](const char *icon, const char *title, const char *hint, const char *route) {
        return QVariantMap{{"icon", QString::fromUtf8(icon)},
                           {"title", QString::fromUtf8(title)},
                           {"hint", QString::fromUtf8(hint)},
                           {"route", QString::fromUtf8(route)}};
    };
    QVariantList rows;
    // There are always three rows: switch first, then bind or password, then FAQ. Only the bind
    // row has a non-empty hint.
    rows << row("swap_horiz", "账号切换", "", "/user/account/switch");
    if (temporary)
        rows << row("link", "账号绑定", "当前为临时账号", "/user/account/bind");
    else
        rows << row("vpn_key", "密码修改", "", "/user/account/change-password");
    rows << row("help_outline", "常见问题", "", "/misc/faq");
    return rows;
}

} // namespace MineLook

// The page starts from a default MineState, and the session member is filled by the reducer's
// followSession rule.
UserMinePage::UserMinePage(const Env &env, const RouteParams &)
    : Page<MineState>(env, MineState{}, buildMineReducer(), buildMineEffect()) {}

QString MineStore::accountTitle() const {
    return MineLook::accountTitle(state().session.user());
}

QString MineStore::accountSubtitle() const {
    const QString id = state().session.userString(QStringLiteral("user_id"));
    // An empty user_id shows the loading text instead, while an id of 42 shows "ID: 42".
    return id.isEmpty() ? QStringLiteral("正在获取账号信息…") : QStringLiteral("ID: ") + id;
}

QVariantList MineStore::planLines() const {
    return MineLook::planLines(state().session.user());
}

bool MineStore::dark() const {
    return state().session.dark;
}

QString MineStore::versionText() const {
    // Prefixes a fixed name and "V" to the display form of the session's app version.
    return QStringLiteral("Pomarel V") + Tools::getAppVersionDisplay(state().session.appVersion);
}

QVariantList MineStore::menuRows() const {
    return MineLook::menuRows(state().session.user());
}

// The route is dispatched exactly as given, with no check here that it matches a menuRows entry.
void MineStore::openMenu(const QString &route) {
    dispatch(MineActionCreator::openMenu(route));
}

void MineStore::toggleTheme() {
    dispatch(MineActionCreator::toggleTheme());
}
