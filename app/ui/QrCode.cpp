/*
 * Turns text into QR pictures. encode asks libqrencode for the module grid. render paints that
 * grid onto a white square of whole-pixel modules and, when a mark is given, centres the mark on a
 * rounded white pad. loadMark reads the mark from a resource or a local file. QrCodeItem ties
 * these to QML: each setter stores its property and asks for a repaint, and paint renders at the
 * window's device pixel ratio so modules land on real pixels.
 */
#include "ui/QrCode.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSvgRenderer>
#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace QrCode {

Matrix encode(const QString &text, bool withMark) {
    // An empty text gives width 0, which callers read as no code.
    if (text.isEmpty())
        return {};
    const QByteArray bytes = text.toUtf8();
    // 8-bit mode over the exact bytes: URLs and texts with any character survive unchanged.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                          withMark ? QR_ECLEVEL_H : QR_ECLEVEL_M),
        &QRcode_free);
    // A null result means the data fits no version or encoding failed; the empty matrix passes
    // that on.
    if (!code || code->width <= 0)
        return {};
    Matrix matrix;
    matrix.width = code->width;
    const int count = code->width * code->width;
    matrix.dark.resize(count);
    for (int i = 0; i < count; ++i)
        matrix.dark[i] = (code->data[i] & 1) != 0;
    return matrix;
}

QImage render(const QString &text, int side, const QImage &mark, double markFraction, int quietModules) {
    const bool withMark = !mark.isNull();
    const Matrix matrix = encode(text, withMark);
    const int quiet = std::max(0, quietModules);
    const int modules = matrix.width + 2 * quiet;
    // Each module needs at least one pixel, quiet zone included: a 21-module code with 4 quiet
    // modules needs a side of at least 29.
    if (matrix.width == 0 || side < modules)
        return {};
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // With a quiet zone every module takes the same whole pixels and what is left over widens the
    // margins (readers like even modules). Without one the code must reach the edges: module i
    // starts at the whole pixel nearest its share of the side, so edges stay sharp.
    const int scale = side / modules;
    const int origin = (side - matrix.width * scale) / 2;
    const auto edge = [&](int i) {
        return quiet > 0 ? origin + i * scale : int(std::lround(double(side) * i / matrix.width));
    };
    QPainter painter(&image);
    for (int y = 0; y < matrix.width; ++y)
        for (int x = 0; x < matrix.width; ++x)
            if (matrix.isDark(x, y))
                painter.fillRect(QRect(QPoint(edge(x), edge(y)), QPoint(edge(x + 1) - 1, edge(y + 1) - 1)), Qt::black);
    if (withMark) {
        // Capped against the code itself, not the picture: a small code in a large picture keeps
        // its centre readable.
        const int codeSide = edge(matrix.width) - edge(0);
        // Example: side 300, fraction 0.2 and codeSide 225 give min(60, 45) = 45 pixels.
        const int markSide = int(std::min(std::lround(side * std::max(0.0, markFraction)),
                                          std::lround(codeSide * maxMarkFraction)));
        if (markSide > 0) {
            // The white pad is an eighth of the mark but never below 2 pixels, and it is also the
            // corner radius.
            const int pad = std::max(2, markSide / 8);
            const QRect markRect((side - markSide) / 2, (side - markSide) / 2, markSide, markSide);
            // Antialiasing is turned on only after the modules are filled, so module edges stay
            // hard while the pad's corners are smooth.
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath padPath;
            padPath.addRoundedRect(markRect.adjusted(-pad, -pad, pad, pad), pad, pad);
            painter.fillPath(padPath, Qt::white);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(markRect, mark);
        }
    }
    return image;
}

QImage loadMark(const QUrl &source, int side) {
    QString path;
    // Three address forms are accepted: qrc URLs rewritten to ':' paths, file URLs, and bare ':/'
    // paths. Any other address leaves path empty, and a null image is returned.
    if (source.scheme() == QLatin1String("qrc"))
        path = QLatin1Char(':') + source.path();
    else if (source.isLocalFile())
        path = source.toLocalFile();
    else if (source.scheme().isEmpty() && source.path().startsWith(QLatin1String(":/")))
        path = source.path();
    if (path.isEmpty() || side <= 0 || !QFileInfo::exists(path))
        return {};
    // SVGs are drawn into a transparent square of side pixels. Raster pictures are scaled to fit
    // side by side, keeping their aspect ratio.
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer svg(path);
        if (!svg.isValid())
            return {};
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        return image;
    }
    QImage image(path);
    if (image.isNull())
        return {};
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace QrCode

QrCodeItem::QrCodeItem(QQuickItem *parent) : QQuickPaintedItem(parent) {
    // The painter then draws without antialiasing, keeping module edges hard.
    setAntialiasing(false);
}

void QrCodeItem::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    // valid is worked out at level H, the level render uses whenever a mark is set, so a text that
    // fits only at level M reads as not valid.
    m_valid = QrCode::encode(text, true).width > 0;
    emit textChanged();
    update();
}

void QrCodeItem::setMark(const QUrl &mark) {
    if (mark == m_mark)
        return;
    m_mark = mark;
    emit markChanged();
    update();
}

void QrCodeItem::setMarkSize(double size) {
    if (qFuzzyCompare(size, m_markSize))
        return;
    m_markSize = size;
    emit markChanged();
    update();
}

// Negative zones are clamped to 0 before the comparison, so -1 and 0 are the same setting.
void QrCodeItem::setQuietZone(int modules) {
    modules = std::max(0, modules);
    if (modules == m_quietZone)
        return;
    m_quietZone = modules;
    emit markChanged();
    update();
}

void QrCodeItem::paint(QPainter *painter) {
    const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const double logical = std::min(width(), height());
    // Device pixels, floored: a 100-logical-pixel item at ratio 1.5 renders 150 pixels, and the
    // image keeps that ratio so it draws back at 100 logical pixels.
    const int side = int(std::floor(logical * dpr));
    QImage image;
    if (side > 0 && !m_text.isEmpty()) {
        // The mark's share is taken of the logical side, and render applies it to the device side.
        // Example: markSize 24 on 100 logical pixels is 0.24, and 0.24 × 150 gives 36 device
        // pixels, unless the cap is smaller.
        const double fraction = logical > 0 ? m_markSize / logical : 0;
        // The mark is loaded again at its device size on each paint.
        const QImage mark = m_mark.isEmpty() ? QImage() : QrCode::loadMark(m_mark, int(std::lround(m_markSize * dpr)));
        image = QrCode::render(m_text, side, mark, fraction, m_quietZone);
    }
    if (image.isNull())
        return;
    image.setDevicePixelRatio(dpr);
    // Centred along the longer axis, since the code is a square of the shorter side.
    painter->drawImage(QPointF((width() - logical) / 2, (height() - logical) / 2), image);
}
