/*
 * Gives QML the shared UI decisions through one singleton. The application builds a kit from its
 * theme, layout and overlay models and stores it on the engine with install. create, the QML
 * factory, hands out that kit and leaves it owned by C++. The helper methods flatten the results
 * of StaticWidget, RadiusCss, DecorationCss and RefreshLoadingCss into maps keyed by the names QML
 * reads.
 */
#include "ui/UiKit.h"

#include "ui/Adapt.h"
#include "ui/Assets.h"
#include "ui/ColorCss.h"
#include "ui/UiTheme.h"
#include "ui/DecorationCss.h"
#include "ui/IntlText.h"
#include "ui/OverlayModels.h"
#include "ui/RadiusCss.h"
#include "ui/RefreshLoadingCss.h"
#include "ui/StaticWidget.h"
#include "ui/ThemeManager.h"

#include <QHash>
#include <QJSValue>
#include <QQmlEngine>
#include <algorithm>

namespace {
// A dynamic property on the engine carries the kit from install to create.
constexpr const char *engineProperty = "_pomarelUiKit";
} // namespace

UiKit::UiKit(ThemeManager *theme, Adapt *adapt, ToastModel *toast, DialogModel *dialogs,
             LoadingModel *loading, QObject *parent)
    : QObject(parent)
    , m_theme(theme)
    , m_adapt(adapt)
    , m_toast(toast)
    , m_dialogs(dialogs)
    , m_loading(loading) {}

// This must run before QML first uses the singleton; otherwise create builds a separate kit.
void UiKit::install(QQmlEngine &engine, UiKit *kit) {
    engine.setProperty(engineProperty, QVariant::fromValue<QObject *>(kit));
}

UiKit *UiKit::create(QQmlEngine *qmlEngine, QJSEngine *) {
    if (auto *kit = qobject_cast<UiKit *>(qmlEngine->property(engineProperty).value<QObject *>())) {
        // CppOwnership keeps the engine from deleting the application's kit when it releases the
        // singleton.
        QQmlEngine::setObjectOwnership(kit, QQmlEngine::CppOwnership);
        return kit;
    }
    // A bare engine (a test of one piece): a kit of its own, owned by the engine.
    auto *toast = new ToastModel;
    // The fallback theme has no preferences, so its choice is never stored. Each part is given the
    // kit as parent and is deleted with it.
    auto *kit = new UiKit(new ThemeManager(nullptr), new Adapt, toast, new DialogModel(nullptr, toast),
                          new LoadingModel);
    for (QObject *part :
         std::initializer_list<QObject *>{kit->m_theme, kit->m_adapt, toast, kit->m_dialogs, kit->m_loading})
        part->setParent(kit);
    return kit;
}

QString UiKit::icon(const QString &name) const {
    // The Material icons this program draws, by the font's own names.
    static const QHash<QString, char16_t> glyphs{
        {"notifications", 0xe7f4},  {"arrow_downward", 0xe5db},
        {"refresh", 0xe5d5},        {"check", 0xe5ca},
        {"error_outline", 0xe001},  {"info", 0xe88e},
        {"check_circle", 0xe86c},   {"warning", 0xe002},
        {"public", 0xe80b},         {"power_settings_new", 0xe8ac},
        {"content_copy", 0xe14d},   {"close", 0xe5cd},
        {"chevron_right", 0xe5cc},  {"person", 0xe7fd},
        {"language", 0xe894},       {"email", 0xe0be},
        {"data_usage", 0xe1af},     {"schedule", 0xe8b5},
        {"light_mode", 0xe518},     {"dark_mode", 0xe51c},
        {"home", 0xe88a},           {"link", 0xe157},
        {"account_circle", 0xe853}, {"workspace_premium", 0xe7af},
        {"lock", 0xe897},           {"travel_explore", 0xe2db},
        {"arrow_back", 0xe5c4},     {"search_off", 0xea76},
        {"cloud_off", 0xe2c1},      {"dns", 0xe875},
        {"settings", 0xe8b8},       {"info_outline", 0xe88f},
        {"campaign", 0xef49},       {"api", 0xf1b7},
        {"expand_more", 0xe5cf},    {"help_outline", 0xe8fd},
        {"visibility", 0xe8f4},     {"visibility_off", 0xe8f5},
        {"fiber_new", 0xe05e},      {"swap_horiz", 0xe8d4},
        {"vpn_key", 0xe0da},        {"check_box", 0xe834},
        {"check_box_outline_blank", 0xe835},
        {"receipt", 0xe8b0},        {"radio_button_checked", 0xe837},
        {"radio_button_unchecked", 0xe836},
        {"card_giftcard", 0xe8f6},  {"feedback", 0xe87f},
        {"devices", 0xe1b1},        {"system_update", 0xe62a},
        {"file_download", 0xe2c4},  {"cloud_upload", 0xe2c3},
        {"redeem", 0xe8b1},         {"add", 0xe145},
        {"chat", 0xe0b7},
    };
    // An unknown name gives an empty string, which draws no glyph.
    auto it = glyphs.constFind(name);
    return it == glyphs.constEnd() ? QString() : QString(QChar(*it));
}

QUrl UiKit::asset(const QString &name) const {
    return Assets::url(name);
}

QColor UiKit::hashedColor(const QString &text) const {
    return ColorCss::getHashedColorByText(text);
}

// The colour is made legible on the row background of the mode passed in, which need not be the
// theme in force.
QColor UiKit::tagColor(const QString &text, bool dark) const {
    return StaticWidget::autoColorTextTagOn(text, UiTheme::rowBackground(dark));
}

QVariantMap UiKit::listItemRadii(int index, bool isUiLast) const {
    const Corners c = RadiusCss::listItemByState(index, isUiLast);
    return {{"topLeft", c.topLeft},
            {"topRight", c.topRight},
            {"bottomLeft", c.bottomLeft},
            {"bottomRight", c.bottomRight}};
}

QVariantMap UiKit::gradient(const QString &style) const {
    const GradientStyle g = StaticWidget::gradientStyle(style);
    return {{"from", g.from},
            {"to", g.to},
            {"border", g.border},
            {"borderWidth", g.borderWidth},
            {"label", g.label}};
}

QVariantMap UiKit::infoBox(const QString &style, const QString &text) const {
    const InfoBoxStyle s = StaticWidget::informationBoxStyle(style);
    return {{"fill", s.fill},
            {"border", s.border},
            {"text", s.text},
            {"visible", StaticWidget::showInformationTextBox(text)}};
}

QVariantMap UiKit::actionButton(bool hasAction, bool isLoading) const {
    const ActionButtonLook l = StaticWidget::gradientActionButton(hasAction, isLoading);
    return {{"opacity", l.opacity}, {"pressable", l.pressable}, {"spinner", l.spinner}};
}

QVariantMap UiKit::listFooter(int status) const {
    // An int from QML outside the enum is clamped to its ends: -1 gives idle and 7 gives noMore.
    const auto s = static_cast<ListLoadStatus>(std::clamp(status, 0, int(ListLoadStatus::noMore)));
    const ListFooterLook l = StaticWidget::refreshListFoot(s);
    return {{"text", l.text}, {"spinner", l.spinner}};
}

QVariantMap UiKit::refreshHeader(int status, const QString &serverTime, bool pagedList) const {
    // Clamped the same way, up to RefreshStatus::failed. The header's icon name becomes its glyph
    // through icon, so an unknown name shows nothing.
    const auto s = static_cast<RefreshStatus>(std::clamp(status, 0, int(RefreshStatus::failed)));
    const RefreshHeaderLook l =
        pagedList ? RefreshLoadingCss::pagedList(s) : RefreshLoadingCss::withServerTime(s, serverTime);
    return {{"text", l.text}, {"icon", icon(l.icon)}, {"ring", l.ring}};
}

QVariantMap UiKit::nodeFlag(const QVariant &record) const {
    // A record that went through QML arrives as a script value.
    const QVariant plain =
        record.metaType() == QMetaType::fromType<QJSValue>() ? record.value<QJSValue>().toVariant() : record;
    // toVariant turns a script object into a QVariantMap, which is the only type getNodeFlagIcon
    // accepts.
    const FlagIcon f = StaticWidget::getNodeFlagIcon(plain);
    // The array is indexed by FlagIcon::Kind, so its order must stay none, network, local.
    static const char *kinds[] = {"none", "network", "local"};
    return {{"kind", QString::fromLatin1(kinds[int(f.kind)])}, {"url", f.url}};
}

QVariantMap UiKit::inputBorder(bool focused, bool error) const {
    const InputBorder b = DecorationCss::input({}).border(focused, error);
    return {{"color", b.color}, {"width", b.width}};
}

QVariantMap UiKit::copyMenu(bool dark) const {
    const CopyMenuLook look = DecorationCss::copyMenu(dark);
    return {{"fill", look.fill}, {"border", look.border}, {"text", look.text}, {"pressed", look.pressed}};
}

QString UiKit::tapOrClick() const {
    return IntlText::tapOrClick();
}
