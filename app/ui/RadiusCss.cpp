/*
 * Rounds the top corners of the first row and the bottom corners of the last shown row, so a
 * single row, being both first and last, gets all four.
 */
#include "ui/RadiusCss.h"

namespace RadiusCss {

Corners listItemByState(int index, bool isUiLast) {
    const double r = listItemRadius;
    const bool first = index == 0;
    return Corners{
        .topLeft = first ? r : 0,
        .topRight = first ? r : 0,
        .bottomLeft = isUiLast ? r : 0,
        .bottomRight = isUiLast ? r : 0,
    };
}

} // namespace RadiusCss
