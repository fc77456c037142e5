#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

/// What the page that opened the paying dialog does for it: whether the dialog is the topmost
/// view, closing it with the success dialog, the global refresh, and the payment explanation.
/// A page opened by its route alone does these itself.
struct PayingHost {
    std::function<bool()> onTop;
    std::function<void(QString message)> paid;
    std::function<void()> refresh;
    std::function<void()> question;
};

/// The paying page ("/product/paying", and the body of the paying dialog): an order followed
/// until it is paid or its payment window runs out.
struct PayingState {
    QString payingTitle = QStringLiteral("支付中");
    qint64 payInSeconds = 0;
    QString payInSecondsText;
    QString payingTips;
    QString orderNumber;
    QString jumpTarget;
    QString qrcodeTarget; // empty: no QR code
    QString qrEmbedName;
    QVariantMap paidOrderDetail; // empty until a payment was seen and its dialog not shown
    bool paid = false;           // a payment was seen
    std::shared_ptr<PayingHost> host;
    bool operator==(const PayingState &) const = default;
};
