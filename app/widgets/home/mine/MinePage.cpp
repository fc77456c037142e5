#include "MinePage.h"

#include "common/Global.h"
#include "common/Kplatform.h"
#include "common/Tools.h"
#include "common/ui/ThemeManager.h"

namespace MineLook {

QString accountTitle(const QVariantMap &user) {
    const QString email = Tools::getStringValue(user, {"email"});
    return email.isEmpty() ? QStringLiteral("设备账号") : email;
}

QVariantList planLines(const QVariantMap &user) {
    QVariantList lines;
    const std::pair<const char *, const char *> fields[] = {
        {"当前套餐", "vip_level_name"}, {"套餐时长", "vip_time_text"}, {"本期流量", "flow_cycle_info_text"}};
    for (const auto &[label, key] : fields) {
        QString value = Tools::getStringValue(user, {QString::fromLatin1(key)});
        // The traffic summary names itself; the label says it already.
        value.remove(QStringLiteral("本周期流量: "));
        if (!value.isEmpty())
            lines << QVariantMap{{"label", QString::fromUtf8(label)}, {"value", value}};
    }
    return lines;
}

} // namespace MineLook

namespace {

MineState _onUpdateMainUI(const MineState &state) {
    MineState next = state;
    ++next.updateCount;
    return next;
}

bool _onToggleTheme(const Context<MineState> &ctx) {
    if (ThemeManager *theme = ctx.env().theme)
        theme->toggle();
    return true;
}

} // namespace

UserMinePage::UserMinePage(const Env &env)
    : Page<MineState>(env, MineState{}, Reducer<MineState>().on(MineAction::updateMainUI, &_onUpdateMainUI),
                      Effect<MineState>().on(MineAction::toggleTheme, &_onToggleTheme)) {}

RoutePage UserMinePage::build(const Env &env, const RouteParams &) {
    auto page = std::make_unique<UserMinePage>(env);
    auto *store = new MineStore(page.get(), page.get());
    return {std::move(page), store, QUrl(QStringLiteral("qrc:/Pomarel/Home/MineView.qml"))};
}

MineStore::MineStore(UserMinePage *page, QObject *parent)
    : PageStore(page, parent)
    , m_page(page) {
    if (ThemeManager *theme = page->env().theme)
        connect(theme, &ThemeManager::changed, this, &PageStore::changed);
}

QVariantMap MineStore::user() const {
    const Global *global = m_page->env().global;
    return global ? global->user() : QVariantMap();
}

QString MineStore::accountTitle() const {
    return MineLook::accountTitle(user());
}

QString MineStore::accountSubtitle() const {
    const QString id = Tools::getStringValue(user(), {"user_id"});
    return id.isEmpty() ? QStringLiteral("正在获取账号信息…") : QStringLiteral("ID: ") + id;
}

QVariantList MineStore::planLines() const {
    return MineLook::planLines(user());
}

bool MineStore::dark() const {
    const ThemeManager *theme = m_page->env().theme;
    return theme && theme->isDark();
}

QString MineStore::versionText() const {
    const Global *global = m_page->env().global;
    return QStringLiteral("Pomarel V") + Tools::getAppVersionDisplay(global ? global->appVersion : QString());
}

void MineStore::toggleTheme() {
    m_page->dispatch(Action(MineAction::toggleTheme));
}
