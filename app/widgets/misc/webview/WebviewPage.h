#pragma once

#include "WebviewState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "routers/Router.h"

#include <QUrl>
#include <QtQml/qqmlregistration.h>

class WebviewStore;

/// One web address inside the client ("/misc/webview?url=…&title=…"), under a white cover until
/// it first loads. Links to other applications go to the system; the page itself only ever shows
/// http and https. The web engine is loaded with this page's view, never before.
class MiscWebviewPage : public Page<WebviewState> {
public:
    using Store = WebviewStore;
    static constexpr const char *view = "qrc:/Pomarel/Misc/WebviewView.qml";
    MiscWebviewPage(const Env &env, const RouteParams &params);
};

/// What WebviewView.qml binds to.
class WebviewStore : public StoreOf<MiscWebviewPage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(bool showTitleBar READ showTitleBar CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QUrl url READ url CONSTANT)
    Q_PROPERTY(bool loadable READ loadable CONSTANT)
    Q_PROPERTY(bool showLoading READ showLoading NOTIFY changed)
    Q_PROPERTY(QString loadingText READ loadingText CONSTANT)
    Q_PROPERTY(QString unloadableText READ unloadableText CONSTANT)
    Q_PROPERTY(QUrl contentView READ contentView CONSTANT)
public:
    using StoreOf::StoreOf;
    bool showTitleBar() const { return state().title && !state().title->isEmpty(); }
    QString title() const { return state().title.value_or(QString()); }
    QUrl url() const;
    bool loadable() const;
    bool showLoading() const { return state().showLoading; }
    QString loadingText() const { return QStringLiteral("加载中"); }
    QString unloadableText() const { return QStringLiteral("链接无效，无法打开"); }
    /// The part of the view that holds the web engine, loaded once the page is on screen.
    QUrl contentView() const { return QUrl(QStringLiteral("qrc:/Pomarel/Misc/WebviewContent.qml")); }

    /// The web view asks whether to follow an address; true lets it navigate.
    Q_INVOKABLE bool navigate(const QString &url, bool mainFrame, bool typed);
    Q_INVOKABLE void controllerInited();
    Q_INVOKABLE void pageStarted();
    Q_INVOKABLE void pageFinished();
    Q_INVOKABLE void resourceError();
    Q_INVOKABLE void back();
};
