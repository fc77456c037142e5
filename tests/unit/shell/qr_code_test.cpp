// QR codes read back by a real decoder (zbarimg): with and without the centre mark, drawn as a
// picture and as the QML item on an offscreen window.

#include "support/TestWorld.h"
#include "ui/QrCode.h"

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What zbarimg reads from the picture; empty when it finds no code.
QString decode(const QImage &image) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("code.png"));
    if (!image.save(file))
        return {};
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    if (!zbar.waitForFinished(30000) || zbar.exitCode() != 0)
        return {};
    QString text = QString::fromUtf8(zbar.readAllStandardOutput());
    if (text.endsWith('\n'))
        text.chop(1);
    return text;
}

const QUrl logoMark(QStringLiteral("qrc:/Pomarel/Ui/images/logo.svg"));

} // namespace

TEST(QrCode, DrawnCodesDecodeToTheirTextWithAndWithoutTheMark) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()) << "zbar-tools missing";
    const QImage mark = QrCode::loadMark(logoMark, 64);
    ASSERT_FALSE(mark.isNull());
    struct Case {
        QString text;
        int side;
        bool withMark;
    };
    const QString payUrl = QStringLiteral("http://127.0.0.1:38125/pay/P20261216235959123456?token=abc&amount=59.90");
    const Case cases[] = {
        {payUrl, 150, false},
        {payUrl, 150, true},                                  // the design size, mark at a fifth of the side
        {payUrl + QString(300, QChar('x')), 600, true},       // a long address: a large version, still whole
        {QStringLiteral("邀请码 ABC123"), 200, true},          // not Latin-1: the bytes are UTF-8
        {QStringLiteral("a"), 100, true},
    };
    for (const Case &c : cases) {
        const QImage image = QrCode::render(c.text, c.side, c.withMark ? mark : QImage());
        ASSERT_FALSE(image.isNull()) << c.text.toStdString();
        EXPECT_EQ(image.size(), QSize(c.side, c.side));
        EXPECT_EQ(decode(image), c.text) << c.text.left(60).toStdString() << " mark " << c.withMark;
    }
}

TEST(QrCode, TheMarkIsCentredAndCappedAtAFifthOfTheCode) {
    QImage red(40, 40, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // 18 bytes at level H: 25 modules and the quiet zone in 200 px, 6 px a module, a 150 px code.
    const QImage image = QrCode::render(QStringLiteral("http://127.0.0.1/x"), 200, red, 0.9);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(100, 100), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(100 + 13, 100), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(100 + 16, 100), QColor(Qt::red)); // 30 px wide at most
    EXPECT_FALSE(decode(image).isEmpty());
}

// Without a quiet zone (the invite poster's code sits in a white box of its own) the modules fill
// the whole side, at any side, and the code still reads once a margin surrounds it.
TEST(QrCode, WithoutAQuietZoneTheCodeFillsItsSquare) {
    const QImage mark = QrCode::loadMark(logoMark, 14);
    const QString link = QStringLiteral("http://127.0.0.1:38125/r");
    for (const int side : {100, 101, 117, 150}) {
        const QImage image = QrCode::render(link, side, mark, 14.0 / side, 0);
        ASSERT_FALSE(image.isNull()) << side;
        // The three finder patterns touch the corners: dark at the very edges.
        for (const QPoint corner : {QPoint(0, 0), QPoint(side - 1, 0), QPoint(0, side - 1)})
            EXPECT_EQ(image.pixelColor(corner), QColor(Qt::black)) << side << " " << corner.x() << "," << corner.y();
        QImage framed(side + 40, side + 40, QImage::Format_ARGB32);
        framed.fill(Qt::white);
        QPainter(&framed).drawImage(20, 20, image);
        EXPECT_EQ(decode(framed.scaled(framed.size() * 2)), link) << side;
    }
    // The standard zone leaves four modules of white around the code.
    const QImage standard = QrCode::render(link, 100, mark, 0.14);
    EXPECT_EQ(standard.pixelColor(0, 0), QColor(Qt::white));
}

TEST(QrCode, NothingIsDrawnForWhatCannotBeEncodedOrShown) {
    EXPECT_TRUE(QrCode::render(QString(), 150).isNull());
    EXPECT_TRUE(QrCode::render(QString(5000, QChar('x')), 1000).isNull()); // beyond the largest code
    EXPECT_TRUE(QrCode::render(QStringLiteral("http://127.0.0.1/x"), 20).isNull()); // less than a pixel a module
    EXPECT_EQ(QrCode::encode(QString(), false).width, 0);
    // Marks come from the program's own pictures or local files only.
    EXPECT_TRUE(QrCode::loadMark(QUrl(QStringLiteral("http://127.0.0.1/logo.svg")), 24).isNull());
    EXPECT_TRUE(QrCode::loadMark(QUrl(QStringLiteral("qrc:/Pomarel/Ui/images/none.svg")), 24).isNull());
    EXPECT_TRUE(QrCode::loadMark(logoMark, 0).isNull());
    EXPECT_FALSE(QrCode::loadMark(logoMark, 24).isNull());
}

TEST(QrCode, TheQmlItemDrawsADecodableCodeWithItsMark) {
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Pomarel.Ui\n"
                      "Rectangle { width: 190; height: 190; color: 'white'\n"
                      "  QrCode { objectName: 'code'; x: 20; y: 20; width: 150; height: 150; markSize: 24 } }",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto *root = qobject_cast<QQuickItem *>(object.get());
    auto *code = root->findChild<QQuickItem *>(QStringLiteral("code"));
    ASSERT_TRUE(code);
    QQuickWindow window;
    window.resize(190, 190);
    root->setParentItem(window.contentItem());
    window.show();

    struct Case {
        QString text;
        QUrl mark;
        bool valid;
    };
    const Case cases[] = {
        {QStringLiteral("http://127.0.0.1:9/pay/P1"), logoMark, true},
        {QStringLiteral("http://127.0.0.1:9/pay/P2"), QUrl(), true},
        {QString(), logoMark, false},
    };
    for (const Case &c : cases) {
        code->setProperty("mark", c.mark);
        code->setProperty("text", c.text);
        EXPECT_EQ(code->property("valid").toBool(), c.valid);
        QImage grabbed;
        ASSERT_TRUE(waitUntil([&] {
            grabbed = window.grabWindow();
            return !grabbed.isNull();
        }, 10000));
        EXPECT_EQ(decode(grabbed), c.text) << c.text.toStdString();
    }
}
