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

} // namespace ColorCss
