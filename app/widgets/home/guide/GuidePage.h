#pragma once

#include "GuideState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "routers/Router.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class GuideStore;

/// "/home/guide": three swipeable pages presenting the service, and "立即体验".
class HomeGuidePage : public Page<GuideState> {
public:
    using Store = GuideStore;
    static constexpr const char *view = "qrc:/Pomarel/Home/GuideView.qml";
    HomeGuidePage(const Env &env, const RouteParams &params);
};

/// What GuideView.qml binds to.
class GuideStore : public StoreOf<HomeGuidePage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(QVariantList pages READ pages CONSTANT)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText CONSTANT)
    Q_PROPERTY(bool buttonVisible READ buttonVisible NOTIFY changed)
    Q_PROPERTY(QVariantList dotColors READ dotColors NOTIFY changed)
    Q_PROPERTY(int tapAnimationMs READ tapAnimationMs CONSTANT)
public:
    using StoreOf::StoreOf;

    /// [{title, subtitle, image}]
    QVariantList pages() const;
    int currentPage() const { return state().currentPage; }
    QString buttonText() const;
    bool buttonVisible() const;
    QVariantList dotColors() const;
    int tapAnimationMs() const;

    /// The page a tap in the indicator area leads to, or -1 for none.
    Q_INVOKABLE int tapTarget(double tapX, double rowMiddleX) const;
    Q_INVOKABLE void slideToPage(int index);
    Q_INVOKABLE void pressExperience();
};
