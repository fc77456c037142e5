#pragma once

#include "SplashState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "routers/Router.h"

#include <QUrl>
#include <QtQml/qqmlregistration.h>

class SplashStore;

/// The first page ("/"): the logo while the first global data request runs, then the guide on the
/// first run or the home scaffold.
class HomeSplashPage : public Page<SplashState> {
public:
    using Store = SplashStore;
    static constexpr const char *view = "qrc:/Pomarel/Home/SplashView.qml";
    HomeSplashPage(const Env &env, const RouteParams &params);
};

/// What SplashView.qml shows: the full-window picture of the theme in force.
class SplashStore : public StoreOf<HomeSplashPage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(QUrl image READ image NOTIFY changed)
public:
    using StoreOf::StoreOf;
    QUrl image() const;
    /// The picture's name for a theme (the dark theme has its own night picture), as
    /// SplashPictureProvider reads it.
    static QString imageName(bool dark);
};
