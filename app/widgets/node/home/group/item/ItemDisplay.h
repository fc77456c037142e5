#pragma once

#include <QColor>
#include <QString>
#include <QVariantMap>

/// How a node row reads: the texts and colours of its four captioned values and its star.
namespace ItemDisplay {

/// "无" for a rate of 0, else the rate followed by "x" ("1.5x").
QString rateText(const QVariant &flowCalcRate);
/// The load figure's colour: green for "HIGH", orange for "NORMAL", red for "FULL"; grey for any
/// other state or an unknown figure ("-").
QColor loadColor(const QString &loadState, const QString &loadSpeed);
/// "assets/images/star.png", or "assets/images/star_selected.png" for a favourite.
QString starImage(bool isCollected);

} // namespace ItemDisplay
