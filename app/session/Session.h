#pragma once

#include "common/AppLifecycle.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

/// Where the local proxy stands: off, on, or a connect or disconnect under way.
enum class Connection { closed, switching, open };

/// What many screens show, in one value: the sections of the last global data body, the persisted
/// local data (selection, mode, port, addresses, the user record), the unread counts and the
/// connection. A page copies it into its state and derives everything it shows from that copy.
/// Copying is cheap: every container inside is implicitly shared.
struct SessionData {
    QVariantMap local;       // persisted as "localData"
    QVariantMap apiBody;     // the last global data envelope read (applied or refused)
    QVariantMap uiVisible;   // ui_visible_data: absent means hidden
    QVariantMap pageLinks;   // page_link_data
    QVariantMap imageTexts;  // app_image_text_data
    QVariantMap enums;       // enum_data
    QVariantList nodeGroups; // node_group_list
    QVariantList productGroups;
    QVariantList faqGroups;
    std::optional<qint64> unreadCount; // none until a body was read
    QVariant unreadMessage;            // invalid when none
    bool globalApiLoaded = false;      // the service answered the global data request once
    bool serviceUnreachable = false;   // the latest global data request got no answer (both tries)
    bool vpnIsOpen = false;            // as the host last said
    bool switching = false;            // a connect or disconnect is under way
    bool dark = false;                 // the dark theme is in force
    std::optional<AppLifecycleState> lifecycle;
    QString appVersion;

    bool operator==(const SessionData &) const = default;

    Connection connection() const;
    /// The signed-in account's record (local.user).
    QVariantMap user() const;
    QString userString(const QString &key, const QString &defaultValue = {}) const;
    qint64 userInt(const QString &key, qint64 defaultValue = 0) const;
    QVariantMap selectedNode() const;
    qint64 selectedNodeId() const;
    /// The stored proxy mode (1 smart by default).
    int proxyMode() const;
    /// A visibility switch of the service: true only when it is sent and true.
    bool visible(const QString &key) const;
};

/// The one owner and writer of the session value. Every change goes through `update`, which
/// emits `changed` once, and only when the value differs. Pages follow it through the framework
/// (SessionAction::changed); services read `value()`.
class Session : public QObject {
    Q_OBJECT
public:
    explicit Session(QObject *parent = nullptr);

    const SessionData &value() const { return m_value; }
    /// Applies `change` to a copy; replaces the value and emits `changed` when it differs.
    /// Returns whether it did.
    bool update(const std::function<void(SessionData &)> &change);

    // The writes the program makes, by name.
    bool setLocal(const QString &key, const QVariant &value);
    bool setPageLink(const QString &key, const QVariant &value);
    bool setSwitching(bool switching);
    bool setVpnIsOpen(bool open);
    bool setUnread(qint64 count, const QVariant &message);

signals:
    void changed();

private:
    SessionData m_value;
};

/// The framework's action for a session change; its payload is the new SessionData.
enum class SessionAction { changed };
