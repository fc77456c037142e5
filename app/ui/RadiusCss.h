#pragma once

/// Corner radii of one rounded box, in logical pixels.
struct Corners {
    double topLeft = 0;
    double topRight = 0;
    double bottomLeft = 0;
    double bottomRight = 0;
    bool operator==(const Corners &) const = default;
};

/// Corner shapes of the rows of a grouped list card: the rows together form one rounded card.
namespace RadiusCss {

inline constexpr double listItemRadius = 12;

/// From the row state's `index` (0-based) and `isUiLast` (last row shown).
Corners listItemByState(int index, bool isUiLast);

} // namespace RadiusCss
