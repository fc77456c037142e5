#pragma once

#include <QColor>
#include <QMarginsF>
#include <QString>

/// The border a text input draws in one state.
struct InputBorder {
    QColor color;
    double width = 1;
    bool operator==(const InputBorder &) const = default;
};

/// The look of every text input: filled, outlined with radius 8, border by state.
struct InputDecoration {
    QString hint;
    QMarginsF contentPadding{16, 5, 12, 0};
    QColor fillColor = QColor::fromRgba(0xFFF2F4F7);
    QColor focusedBorderColor = QColor::fromRgba(0xFFFFC440);
    QString suffixIcon;
    QColor hintColor = QColor::fromRgba(0xFF999999);
    double hintSize = 14;
    double helperSize = 12;
    double helperLineHeight = 0.8;
    QColor counterColor = QColor::fromRgba(0xFFC8C8C8);
    double radius = 8;

    /// White when idle (enabled or not), the focus colour when focused, red on error,
    /// thicker red when focused with an error.
    InputBorder border(bool focused, bool error) const;
};

/// The small dark pop-up menu of a long press ("复制"), in one theme. On the dark theme it is a
/// lighter grey with an outline, so it stands out from the dark pages and cards below it.
struct CopyMenuLook {
    QColor fill;
    QColor border;
    QColor text;
    QColor pressed;
    bool operator==(const CopyMenuLook &) const = default;
};

namespace DecorationCss {
InputDecoration input(const QString &hint);
CopyMenuLook copyMenu(bool dark);
inline constexpr QRgb errorColor = 0xFFE50914;
} // namespace DecorationCss
