#include "ui/ColorCss.h"

#include "common/Tools.h"

#include <QHash>

namespace ColorCss {

const QList<QRgb> &hashedPalette() {
    static const QList<QRgb> palette{0xFF4798EC, 0xFF3AD53C, 0xFFEB7AFF, 0xFF4798EC, 0xFF636363, 0xFFF79900,
                                     0xFF858585, 0xFFF69D21, 0xFF15C073, 0xFFFA6400, 0xFFE382A3};
    return palette;
}

QColor getHashedColorByText(const QString &text) {
    static const QHash<QString, QRgb> keywords{
        {"不限流", 0xFF15C073}, {"推荐", 0xFF15C073}, {"netflix", 0xFFE55F62}, {"hulu", 0xFF3AD53C},
        {"hbo", 0xFFEB7AFF},    {"iepl", 0xFFEB7AFF}, {"iplc", 0xFFEB7AFF},    {"流媒体", 0xFFE382A3},
    };
    if (auto it = keywords.constFind(text.toLower()); it != keywords.constEnd())
        return QColor::fromRgba(*it);
    // The digest is of the text as written, not of its lower-cased form.
    const QString digest = Tools::strToMd5(text);
    const quint32 value = digest.mid(2, 6).toUInt(nullptr, 16);
    return QColor::fromRgba(hashedPalette().at(static_cast<int>(value % hashedPalette().size())));
}

} // namespace ColorCss
