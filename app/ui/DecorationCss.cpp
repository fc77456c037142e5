/*
 * Supplies the looks of text inputs and of the long-press copy menu. The input border is picked
 * from the focus and error state, and the menu colours from the theme.
 */
#include "ui/DecorationCss.h"

InputBorder InputDecoration::border(bool focused, bool error) const {
    const QColor red = QColor::fromRgba(DecorationCss::errorColor);
    // Error wins over focus; focus only widens the red border from 1 to 1.5.
    if (error)
        return {red, focused ? 1.5 : 1.0};
    if (focused)
        return {focusedBorderColor, 1.0};
    return {QColor(Qt::white), 1.0};
}

namespace DecorationCss {

// Only the hint is set; every other field keeps its default from the struct.
InputDecoration input(const QString &hint) {
    InputDecoration d;
    d.hint = hint;
    return d;
}

CopyMenuLook copyMenu(bool dark) {
    if (dark)
        return {QColor::fromRgba(0xFF3C3C3C), QColor::fromRgba(0xFF5A5A5A), QColor(Qt::white),
                QColor::fromRgba(0xFF4E4E4E)};
    return {QColor::fromRgba(0xE6262626), QColor(Qt::transparent), QColor(Qt::white), QColor::fromRgba(0xFF444444)};
}

} // namespace DecorationCss
