#include "ui/DecorationCss.h"

InputBorder InputDecoration::border(bool focused, bool error) const {
    const QColor red = QColor::fromRgba(DecorationCss::errorColor);
    if (error)
        return {red, focused ? 1.5 : 1.0};
    if (focused)
        return {focusedBorderColor, 1.0};
    return {QColor(Qt::white), 1.0};
}

namespace DecorationCss {

InputDecoration input(const QString &hint) {
    InputDecoration d;
    d.hint = hint;
    return d;
}

} // namespace DecorationCss
