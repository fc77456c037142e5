#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

/// QR codes drawn with libqrencode, optionally with a mark (a payment brand, the program's logo)
/// in the centre. A code that carries a mark is encoded at the highest error-correction level, so
/// the modules the mark hides are recovered by any reader.
namespace QrCode {

/// The modules of one code: `width` by `width`, row by row, true for a dark module.
struct Matrix {
    int width = 0;
    QList<bool> dark;
    bool isDark(int x, int y) const { return dark.at(y * width + x); }
};

/// Encodes `text` as UTF-8 bytes; an empty matrix when the text is empty or too long for a code.
/// `withMark` asks for the level that survives a covered centre (H, 30 %), else M (15 %).
Matrix encode(const QString &text, bool withMark);

/// The share of the code's side (without its quiet zone) a centre mark may take. At level H a fifth
/// of the side (4 % of the area, with its white pad about 6 %) stays well inside what the code
/// restores, from the smallest code on.
inline constexpr double maxMarkFraction = 0.2;

/// The quiet zone the standard asks for around a code, in modules.
inline constexpr int standardQuietModules = 4;

/// The code of `text` drawn on a white square of `side` pixels, with a quiet zone of
/// `quietModules` modules (0 where the code sits in a white box of its own), and `mark` (when not
/// null) centred on a white pad, `markFraction` of the picture's side but at most
/// `maxMarkFraction` of the code's. With a quiet zone the modules are whole pixels each and what is
/// left over widens the margin; without one they share the whole side, each edge on a whole pixel
/// (modules differ by a pixel at most, nothing is blurred). A null image when nothing can be
/// encoded or `side` is too small to give each module a pixel.
QImage render(const QString &text, int side, const QImage &mark = {}, double markFraction = maxMarkFraction,
              int quietModules = standardQuietModules);

/// A picture for the mark from a built-in resource ("qrc:/…" or ":/…") or a local file, SVG drawn
/// at `side` pixels; null for any other address (marks never come from the network) or a
/// picture that does not load.
QImage loadMark(const QUrl &source, int side);

} // namespace QrCode

/// `QrCode { text: …; mark: "qrc:/…"; markSize: 24 }`: the code of `text`, filling the item (a
/// square; the shorter side counts), with the mark of `markSize` logical pixels in its centre.
/// `quietZone` is the white margin in modules (the standard four by default; 0 when a white box
/// around the item gives the margin). Nothing is drawn for an empty text.
class QrCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(QrCode)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QUrl mark READ mark WRITE setMark NOTIFY markChanged)
    Q_PROPERTY(double markSize READ markSize WRITE setMarkSize NOTIFY markChanged)
    Q_PROPERTY(bool valid READ isValid NOTIFY textChanged)
    Q_PROPERTY(int quietZone READ quietZone WRITE setQuietZone NOTIFY markChanged)
public:
    explicit QrCodeItem(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QUrl mark() const { return m_mark; }
    void setMark(const QUrl &mark);
    double markSize() const { return m_markSize; }
    void setMarkSize(double size);
    int quietZone() const { return m_quietZone; }
    void setQuietZone(int modules);
    /// Whether the text makes a code (false for an empty text or one too long for any code).
    bool isValid() const { return m_valid; }

    void paint(QPainter *painter) override;

signals:
    void textChanged();
    void markChanged();

private:
    QString m_text;
    QUrl m_mark;
    double m_markSize = 24;
    int m_quietZone = QrCode::standardQuietModules;
    bool m_valid = false;
};
