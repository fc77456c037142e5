/*
 * Picks the press verb by whether the given OS counts as mobile.
 */
#include "ui/IntlText.h"

namespace IntlText {

QString tapOrClick(Kplatform::Os os) {
    return Kplatform::isMobile(os) ? QStringLiteral("轻触") : QStringLiteral("点击");
}

} // namespace IntlText
