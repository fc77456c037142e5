/*
 * The SessionData accessors read fields of the persisted local map and uiVisible through the Tools
 * getters, each with a default. Every Session setter funnels into update, which runs the change on
 * a copy and compares the whole value with the defaulted ==, so a write that changes nothing emits
 * no signal and returns false.
 */
#include "session/Session.h"

#include "common/Tools.h"

Connection SessionData::connection() const {
    // A connect or disconnect under way is reported as switching, whatever vpnIsOpen holds.
    if (switching)
        return Connection::switching;
    return vpnIsOpen ? Connection::open : Connection::closed;
}

QVariantMap SessionData::user() const {
    return local.value(QStringLiteral("user")).toMap();
}

QString SessionData::userString(const QString &key, const QString &defaultValue) const {
    return Tools::getStringValue(local, {QStringLiteral("user"), key}, defaultValue);
}

qint64 SessionData::userInt(const QString &key, qint64 defaultValue) const {
    return Tools::getIntValue(local, {QStringLiteral("user"), key}, defaultValue);
}

QVariantMap SessionData::selectedNode() const {
    return local.value(QStringLiteral("selectedNode")).toMap();
}

qint64 SessionData::selectedNodeId() const {
    return Tools::getIntValue(local, {QStringLiteral("selectedNode"), QStringLiteral("node_id")}, 0);
}

int SessionData::proxyMode() const {
    // A missing selectedProxyMode gives 1.
    return static_cast<int>(Tools::getIntValue(local, {QStringLiteral("selectedProxyMode")}, 1));
}

bool SessionData::visible(const QString &key) const {
    return Tools::getBoolValue(uiVisible, {key});
}

Session::Session(QObject *parent)
    : QObject(parent) {}

bool Session::update(const std::function<void(SessionData &)> &change) {
    // The change sees a full copy, so a throwing or partial change leaves m_value untouched;
    // changed is emitted after the replacement, so slots read the new value.
    SessionData next = m_value;
    change(next);
    if (next == m_value)
        return false;
    m_value = std::move(next);
    emit changed();
    return true;
}

bool Session::setLocal(const QString &key, const QVariant &value) {
    return update([&](SessionData &d) { d.local.insert(key, value); });
}

bool Session::setPageLink(const QString &key, const QVariant &value) {
    return update([&](SessionData &d) { d.pageLinks.insert(key, value); });
}

bool Session::setSwitching(bool switching) {
    return update([&](SessionData &d) { d.switching = switching; });
}

bool Session::setVpnIsOpen(bool open) {
    return update([&](SessionData &d) { d.vpnIsOpen = open; });
}

bool Session::setUnread(qint64 count, const QVariant &message) {
    // Both fields change in one update, so listeners get a single changed rather than two.
    return update([&](SessionData &d) {
        d.unreadCount = count;
        d.unreadMessage = message;
    });
}
