#pragma once

#include "Endpoint.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <optional>

class ServiceState;

/// An uploaded image kept in memory.
struct StoredImage {
    QByteArray bytes;
    QString contentType;
};

/// Messages, bills, flow records, feedback and uploads. Messages and bills live in the caller's
/// account (under the account book's lock); uploads have a lock of their own that is never held
/// together with another.
class Inbox {
public:
    explicit Inbox(ServiceState &service);

    void addRoutes(Routes &routes);
    void clear();

    /// Caller holds the account book's lock.
    int unreadCount(const Account &account) const;
    /// Caller holds the account book's lock.
    QJsonObject topUnread(const Account &account) const;

    /// Stores an upload and returns its id; empty when the store refuses it.
    QString storeImage(const QByteArray &bytes);
    std::optional<StoredImage> image(const QString &id) const;
    /// The picture addresses of the last feedback accepted, in the order sent.
    QStringList lastFeedbackImages() const;

private:
    QJsonArray messagesOf(const Account &account) const;

    Reply onMessageList(const Call &, Account &);
    Reply onSetOneRead(const Call &, Account &);
    Reply onSetAllRead(const Call &, Account &);
    Reply onBillList(const Call &, Account &);
    Reply onFlowRecord(const Call &, Account &);
    Reply onFeedback(const Call &, Account &);

    ServiceState &m_service;
    std::atomic<int> m_nextMessageId{100001};
    mutable std::mutex m_uploadsMutex;
    QHash<QString, StoredImage> m_images;
    QStringList m_imageOrder;
    QStringList m_lastFeedbackImages;
};
