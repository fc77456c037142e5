/*
 * Gives tags their colours and keeps those colours readable. A fixed keyword table wins; any other
 * text is mapped through its MD5 digest onto a fixed palette. The contrast helpers compute the
 * WCAG ratio from relative luminance, composite a translucent colour over its background, and step
 * a colour's lightness until it meets a minimum ratio.
 */
#include "ui/ColorCss.h"

#include "common/Tools.h"

#include <QHash>
#include <algorithm>
#include <cmath>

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
    // The keyword lookup uses the lower-cased text, so 'Netflix' and 'NETFLIX' find the same
    // entry.
    if (auto it = keywords.constFind(text.toLower()); it != keywords.constEnd())
        return QColor::fromRgba(*it);
    // The digest is of the text as written, not of its lower-cased form.
    const QString digest = Tools::strToMd5(text);
    // The six characters after the first two are read as hex, giving 0 to 0xFFFFFF (0 if they are
    // not hex). The remainder by the eleven entries picks the colour: a value of 23 picks index 1.
    const quint32 value = digest.mid(2, 6).toUInt(nullptr, 16);
    return QColor::fromRgba(hashedPalette().at(static_cast<int>(value % hashedPalette().size())));
}

namespace {
double luminance(const QColor &c) {
    // Undoes the sRGB transfer curve per channel, because relative luminance is taken from linear
    // values; the weights then favour green.
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
} // namespace

double contrast(const QColor &a, const QColor &b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // Adding 0.05 to both keeps the ratio finite for black: black on white gives 1.05 / 0.05 = 21,
    // and two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor over(const QColor &colour, const QColor &background) {
    const double a = colour.alphaF();
    // A plain per-channel alpha blend. The result is opaque, which is what contrast expects.
    const auto mix = [a](double c, double b) { return c * a + b * (1 - a); };
    return QColor::fromRgbF(float(mix(colour.redF(), background.redF())), float(mix(colour.greenF(), background.greenF())),
                            float(mix(colour.blueF(), background.blueF())));
}

QColor legibleOn(const QColor &colour, const QColor &background, double minimum) {
    const QColor seen = over(colour, background);
    // A background below 0.18 relative luminance counts as dark, so the colour is lightened; on
    // any other background it is darkened.
    const bool darkBackground = luminance(background) < 0.18;
    float h = 0;
    float s = 0;
    float l = 0;
    seen.getHslF(&h, &s, &l);
    QColor result = seen;
    // Lightness moves in small steps toward white or black; the hue stays, so the tag keeps its family.
    for (int step = 0; step < 100 && contrast(result, background) < minimum; ++step) {
        l = std::clamp(l + (darkBackground ? 0.01f : -0.01f), 0.0f, 1.0f);
        result = QColor::fromHslF(h, s, l);
    }
    return result;
}

} // namespace ColorCss
