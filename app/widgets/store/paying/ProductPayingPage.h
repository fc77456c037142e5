#pragma once

#include "PayingState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "routers/Router.h"

#include <QUrl>
#include <QtQml/qqmlregistration.h>

class PayingStore;

/// "/product/paying": follows one order until it is paid or its payment window runs out. The
/// product home shows it as the body of the paying dialog and hands it a `PayingHost`; opened by
/// its route alone it is its own host.
class ProductPayingPage : public Page<PayingState> {
public:
    using Store = PayingStore;
    static constexpr const char *view = "qrc:/Pomarel/Store/ProductPayingView.qml";
    ProductPayingPage(const Env &env, const RouteParams &params);
    ProductPayingPage(const Env &env, const QVariantMap &params, std::shared_ptr<PayingHost> host);
};

/// What the paying views bind to.
class PayingStore : public StoreOf<ProductPayingPage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(QString payingTitle READ payingTitle NOTIFY changed)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY changed)
    Q_PROPERTY(QString tips READ tips NOTIFY changed)
    Q_PROPERTY(bool qrMode READ qrMode NOTIFY changed)
    Q_PROPERTY(QString qrText READ qrText NOTIFY changed)
    Q_PROPERTY(QUrl qrMark READ qrMark NOTIFY changed)
    Q_PROPERTY(bool showReopen READ showReopen NOTIFY changed)
    Q_PROPERTY(bool timedOut READ timedOut NOTIFY changed)
public:
    explicit PayingStore(ProductPayingPage *page);
    QString payingTitle() const { return state().payingTitle; }
    QString countdownText() const { return state().payInSecondsText; }
    QString tips() const { return state().payingTips; }
    bool qrMode() const { return !state().qrcodeTarget.isEmpty(); }
    /// The code shows only a web address; any other text gives an empty code and a message.
    QString qrText() const;
    QUrl qrMark() const;
    bool showReopen() const { return !qrMode() && !state().paid; }
    bool timedOut() const { return state().payInSeconds < 1 && !state().paid; }

    Q_INVOKABLE void reopen();
    Q_INVOKABLE void paymentQuestion();
    Q_INVOKABLE void back();
};
