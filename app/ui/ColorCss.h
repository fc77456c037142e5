#pragma once

#include <QColor>
#include <QList>
#include <QString>

/// Tag colours: the service's keywords have fixed colours; any other text gets one of eleven
/// palette colours picked by its MD5 digest, so a tag looks the same on every machine.
namespace ColorCss {

/// The palette in its order (entries 0 and 3 are the same colour on purpose).
const QList<QRgb> &hashedPalette();
QColor getHashedColorByText(const QString &text);

/// The contrast ratio of two opaque colours as WCAG defines it (1 to 21).
double contrast(const QColor &a, const QColor &b);
/// `colour` over `background` at its own alpha, as it is seen.
QColor over(const QColor &colour, const QColor &background);
/// `colour` as seen over `background`, then made lighter (on a dark background) or darker (on a
/// light one) in the same hue until its contrast reaches `minimum`.
QColor legibleOn(const QColor &colour, const QColor &background, double minimum = 4.5);

} // namespace ColorCss
