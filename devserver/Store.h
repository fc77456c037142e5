#pragma once

#include "Endpoint.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <mutex>

class ServiceState;

/// Store and orders: buying a plan (by balance, a browser page or a QR code), the local payment
/// page, order details and redemption codes. Orders and used codes have their own lock, always
/// taken after the account book's (never the other way round).
class Store {
public:
    explicit Store(ServiceState &service);

    void addRoutes(Routes &routes);
    void clear();

    QString payPage(const QString &orderNumber, const QString &baseUrl) const;
    QString confirmPayment(const QString &orderNumber);

private:
    struct Order {
        QString number;
        int userId = 0;
        int productId = 0, methodId = 0;
        QString productName;
        double amount = 0;
        int days = 0, level = 0;
        qint64 createdAt = 0, paidAt = 0;
        int payInMinutes = 15;
        bool expired() const;
    };

    /// Caller holds the account book's lock and this store's.
    void markPaidLocked(Order &order);

    Reply onOrderCreate(const Call &, Account &);
    Reply onOrderDetail(const Call &, Account &);
    Reply onRedeem(const Call &, Account &);

    ServiceState &m_service;
    mutable std::mutex m_mutex;
    QHash<QString, std::shared_ptr<Order>> m_orders;
    QHash<QString, QSet<int>> m_redeemed; // code → user ids
};
