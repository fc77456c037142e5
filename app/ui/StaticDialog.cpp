/*
 * Fills in the data for the standard dialog and flattens it for the overlay. The three builders
 * write the header, text and button fields of a DialogSpec, and standard combines the first two
 * with no buttons. toMap turns a finished spec into the map the overlay reads: it resolves style
 * names to gradients and enums to names, gives stock headers their icon and colour, and cuts the
 * title and body to their limits.
 */
#include "ui/StaticDialog.h"

#include "common/Tools.h"

namespace StaticDialog {

// An empty icon falls back to the bell. The style is stored as given and is only narrowed to green
// or orange when toMap calls headGradient.
void diyHead(DialogSpec &spec, const QString &icon, const QString &style) {
    spec.header = DialogSpec::Header::custom;
    spec.headerIcon = icon.isEmpty() ? QStringLiteral("notifications") : icon;
    spec.headerStyle = style;
}

void titleAndBody(DialogSpec &spec, const QString &title, const QString &body, double bodyFontSize,
                  const QString &longPressCopyContent) {
    spec.title = title;
    spec.body = body;
    spec.bodyFontSize = bodyFontSize;
    spec.longPressCopyContent = longPressCopyContent;
}

// This sets the yes/no area even when textNo is empty. An empty gradient style later resolves to
// the orange default in gradientStyle.
void yesNoButton(DialogSpec &spec, const QString &yesText, const QString &textNo,
                 const QString &yesBtnGradientStyle) {
    spec.buttons = DialogSpec::Buttons::yesNo;
    spec.yesText = yesText;
    spec.noText = textNo;
    spec.yesStyle = yesBtnGradientStyle;
}

// Uses diyHead's defaults, the bell icon and the orange badge.
DialogSpec standard(const QString &title, const QString &body) {
    DialogSpec spec;
    diyHead(spec);
    titleAndBody(spec, title, body);
    spec.buttons = DialogSpec::Buttons::none;
    return spec;
}

GradientStyle headGradient(const QString &style) {
    // "GREEN" passes through unchanged; "WHITE_FLAT", an empty style or any other text becomes
    // "ORANGE".
    return StaticWidget::gradientStyle(style == QLatin1String("GREEN") ? style : QStringLiteral("ORANGE"));
}

namespace {

// Each name helper falls back to the name of its enum's default (none, none, scale) for that value
// and for any value outside the enum.
QString headerName(DialogSpec::Header h) {
    switch (h) {
    case DialogSpec::Header::custom:
        return QStringLiteral("custom");
    case DialogSpec::Header::info:
        return QStringLiteral("info");
    case DialogSpec::Header::success:
        return QStringLiteral("success");
    case DialogSpec::Header::warning:
        return QStringLiteral("warning");
    case DialogSpec::Header::none:
        break;
    }
    return QStringLiteral("none");
}

QString buttonsName(DialogSpec::Buttons b) {
    switch (b) {
    case DialogSpec::Buttons::yesNo:
        return QStringLiteral("yesNo");
    case DialogSpec::Buttons::stockOkCancel:
        return QStringLiteral("okCancel");
    case DialogSpec::Buttons::none:
        break;
    }
    return QStringLiteral("none");
}

QString entryName(DialogSpec::Entry e) {
    switch (e) {
    case DialogSpec::Entry::fromBottom:
        return QStringLiteral("fromBottom");
    case DialogSpec::Entry::fromTop:
        return QStringLiteral("fromTop");
    case DialogSpec::Entry::scale:
        break;
    }
    return QStringLiteral("scale");
}

// The stock headers draw a round icon in the service's colours.
QString stockIcon(DialogSpec::Header h) {
    switch (h) {
    case DialogSpec::Header::info:
        return QStringLiteral("info");
    case DialogSpec::Header::success:
        return QStringLiteral("check_circle");
    case DialogSpec::Header::warning:
        return QStringLiteral("warning");
    // Custom and none headers get no stock icon; toMap uses the spec's own icon for custom.
    default:
        return {};
    }
}

// Headers without a stock colour get an invalid QColor.
QColor stockColor(DialogSpec::Header h) {
    switch (h) {
    case DialogSpec::Header::info:
        return QColor::fromRgba(0xFF4798EC);
    case DialogSpec::Header::success:
        return QColor::fromRgba(0xFF15C073);
    case DialogSpec::Header::warning:
        return QColor::fromRgba(0xFFF79900);
    default:
        return {};
    }
}

} // namespace

// A word joiner goes before each tilde that follows a non-space, unless one is already there, so a
// second pass adds nothing. "10~20" gets a joiner between "0" and "~", while "a ~b" and a leading
// "~" stay as they are.
QString keepTogether(const QString &text) {
    // U+2060 WORD JOINER: no line break on either side of it, and it draws nothing.
    static const QChar joiner(0x2060);
    QString out;
    out.reserve(text.size() + 4);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if ((c == QLatin1Char('~') || c == QChar(0xFF5E)) && i > 0 && !text.at(i - 1).isSpace() &&
            text.at(i - 1) != joiner)
            out += joiner;
        out += c;
    }
    return out;
}

// The body is cut before the joiners are added, so the shown body can pass bodyMaxChars by its
// joiners. The no button always uses the white outline style, and the copy content is passed
// whole.
QVariantMap toMap(const DialogSpec &spec) {
    const GradientStyle head = headGradient(spec.headerStyle);
    const GradientStyle yes = StaticWidget::gradientStyle(spec.yesStyle);
    const GradientStyle no = StaticWidget::gradientStyle(QStringLiteral("WHITE_OUTLINE"));
    return {
        {"header", headerName(spec.header)},
        {"headerIcon", spec.header == DialogSpec::Header::custom ? spec.headerIcon : stockIcon(spec.header)},
        {"headerFrom", head.from},
        {"headerTo", head.to},
        {"stockColor", stockColor(spec.header)},
        {"title", Tools::cutText(spec.title, titleMaxChars)},
        {"body", keepTogether(Tools::cutText(spec.body, bodyMaxChars))},
        {"bodyFontSize", spec.bodyFontSize},
        {"copyContent", spec.longPressCopyContent},
        {"bodyComponent", spec.bodyComponent},
        {"bodyProperties", spec.bodyProperties},
        {"buttons", buttonsName(spec.buttons)},
        {"yesText", spec.yesText},
        {"yesStyle", spec.yesStyle},
        {"yesFrom", yes.from},
        {"yesTo", yes.to},
        {"yesLabel", yes.label},
        {"noText", spec.noText},
        {"noBorder", no.border},
        {"noLabel", no.label},
        {"okText", spec.okText},
        {"okColor", QColor::fromRgba(spec.okColor)},
        {"cancelText", spec.cancelText},
        {"cancelColor", QColor::fromRgba(spec.cancelColor)},
        {"stockLabel", QColor(Qt::white)},
        {"dismissOnTapOutside", spec.dismissOnTapOutside},
        {"dismissOnBackKey", spec.dismissOnBackKey},
        {"entry", entryName(spec.entry)},
    };
}

} // namespace StaticDialog
