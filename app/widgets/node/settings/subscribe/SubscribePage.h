#pragma once

#include "SubscribeState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "routers/Router.h"

#include <QtQml/qqmlregistration.h>

class SubscribeStore;

/// The subscription page ("/node/settings/subscribe"): the user's link in the form each known
/// client reads.
class SubscribePage : public Page<SubscribeState> {
public:
    using Store = SubscribeStore;
    static constexpr const char *view = "qrc:/Pomarel/Node/SubscribeView.qml";
    SubscribePage(const Env &env, const RouteParams &params);
};

namespace SubscribeList {
/// enc(x): percent-encoded as a URI component.
QString enc(const QString &text);
/// encq(x): encoded as a URI query component (a space becomes '+').
QString encq(const QString &text);
/// The client table for a subscription link, an invite code and the service's page links.
QVariantList build(const QString &subscribeLink, const QString &inviteCode, const QVariantMap &pageLinkData);
} // namespace SubscribeList

/// What SubscribeView.qml binds to.
class SubscribeStore : public StoreOf<SubscribePage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
public:
    explicit SubscribeStore(SubscribePage *page);
    QVariantList groups() const { return state().subscribeList; }

    Q_INVOKABLE void tapCopyLink(const QVariantMap &entry);
    Q_INVOKABLE void tapOneKeyImport(const QVariantMap &entry);
    Q_INVOKABLE void tapTutorial(const QVariantMap &entry);
    Q_INVOKABLE void back();
};
