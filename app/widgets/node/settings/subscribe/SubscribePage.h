#pragma once

#include "SubscribeState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"

#include <QtQml/qqmlregistration.h>
#include <memory>

/// The subscription page: the user's link in the form each known client reads.
std::unique_ptr<Page<SubscribeState>> makeSubscribePage(const Env &env);

namespace SubscribeList {
/// enc(x): percent-encoded as a URI component.
QString enc(const QString &text);
/// encq(x): encoded as a URI query component (a space becomes '+').
QString encq(const QString &text);
/// The client table for a subscription link, an invite code and the service's page links.
QVariantList build(const QString &subscribeLink, const QString &inviteCode, const QVariantMap &pageLinkData);
} // namespace SubscribeList

/// What SubscribeView.qml binds to.
class SubscribeStore : public PageStore {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
public:
    explicit SubscribeStore(Page<SubscribeState> *page, QObject *parent = nullptr);
    QVariantList groups() const { return m_page->state().subscribeList; }

    Q_INVOKABLE void tapCopyLink(const QVariantMap &entry);
    Q_INVOKABLE void tapOneKeyImport(const QVariantMap &entry);
    Q_INVOKABLE void tapTutorial(const QVariantMap &entry);
    Q_INVOKABLE void back();

private:
    Page<SubscribeState> *m_page;
};
