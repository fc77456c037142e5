/*
 * Pure lookups that map style names and states to the colours and flags the shared QML pieces
 * draw, plus the choice of a node's flag image.
 */
#include "ui/StaticWidget.h"

#include "ui/Assets.h"
#include "ui/ColorCss.h"

#include <QVariantMap>

namespace StaticWidget {

namespace {
QColor argb(QRgb v) {
    return QColor::fromRgba(v);
}
} // namespace

// The names must match exactly, case included; any other name, even an empty one, gets orange. The
// fields follow GradientStyle's order: from, to, border, borderWidth, label.
GradientStyle gradientStyle(const QString &style) {
    const QColor none(Qt::transparent);
    if (style == QLatin1String("GREEN"))
        return {argb(0xFF3AD53C), argb(0xFF15C073), none, 0, QColor(Qt::white)};
    if (style == QLatin1String("WHITE_OUTLINE"))
        return {QColor(Qt::white), QColor(Qt::white), argb(0xFFA6A6A6), 1, argb(0xFF0B0B0B)};
    if (style == QLatin1String("WHITE_FLAT"))
        return {QColor(Qt::white), QColor(Qt::white), none, 0, argb(0xFF0B0B0B)};
    return {argb(0xFFFFDA23), argb(0xFFFFBB33), none, 0, argb(0xFF0B0B0B)};
}

InfoBoxStyle informationBoxStyle(const QString &style) {
    if (style == QLatin1String("GRAY"))
        return {argb(0xFFF3F3F3), argb(0xFFDFDFDF), argb(0xFFA6A6A6)};
    return {argb(0xFFFFFCF3), argb(0xFFFFE9AD), argb(0xFFF79900)};
}

bool showInformationTextBox(const QString &text) {
    return !text.isEmpty();
}

// Loading wins over hasAction, so a loading button without an action still shows full opacity and
// a spinner.
ActionButtonLook gradientActionButton(bool hasAction, bool isLoading) {
    if (isLoading)
        return {1.0, false, true};
    if (!hasAction)
        return {0.6, false, false};
    return {1.0, true, false};
}

// canLoading and loading show only a spinner. idle, failed and any value outside the enum show the
// pull-up hint.
ListFooterLook refreshListFoot(ListLoadStatus status) {
    switch (status) {
    case ListLoadStatus::noMore:
        return {"没有更多了", false};
    case ListLoadStatus::canLoading:
    case ListLoadStatus::loading:
        return {{}, true};
    case ListLoadStatus::idle:
    case ListLoadStatus::failed:
        break;
    }
    return {"上滑加载更多", false};
}

// Only the alpha of the hashed colour is replaced.
QColor autoColorTextTag(const QString &text) {
    QColor c = ColorCss::getHashedColorByText(text);
    c.setAlphaF(0.65f);
    return c;
}

QColor autoColorTextTagOn(const QString &text, const QColor &background) {
    return ColorCss::legibleOn(autoColorTextTag(text), background);
}

// A record that is not a map, or has no "image_url" or a null one, gives Kind::none. A value of 10
// or more characters starting with "http" is a network icon, but its url stays empty unless the
// value parses with an http(s) scheme. Any other value names a local flag, so "jp" gives
// "assets/images/flags/jp.png".
FlagIcon getNodeFlagIcon(const QVariant &record) {
    if (record.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap map = record.toMap();
    const QVariant value = map.value(QStringLiteral("image_url"));
    if (!value.isValid() || value.isNull())
        return {};
    const QString image = value.toString();
    if (image.size() >= 10 && image.startsWith(QLatin1String("http"))) {
        const QUrl address(image);
        const bool web = address.isValid() && (address.scheme() == QLatin1String("http") ||
                                               address.scheme() == QLatin1String("https"));
        return {FlagIcon::Kind::network, image, web ? address : QUrl()};
    }
    return {FlagIcon::Kind::local, "assets/images/flags/" + image + ".png", Assets::flagUrl(image)};
}

} // namespace StaticWidget
