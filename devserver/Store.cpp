/*
 * Sells products from the seed's product groups, keeps orders in memory and serves the simulated
 * pay page. onOrderCreate prices an order and either pays it from the balance at once or stores it
 * unpaid and points the client at /pay/<number>. payPage shows that order and confirmPayment marks
 * it paid. markPaidLocked is the one place where an order grants VIP time and writes a bill.
 * m_mutex guards orders and redeemed codes; when both locks are needed the account book's lock
 * comes first, and the endpoints already hold it through ServiceState::handle.
 */
#include "Store.h"

#include "Accounts.h"
#include "Secrets.h"
#include "ServiceState.h"

#include <QJsonArray>
#include <cmath>

using namespace Service;

namespace {

// Orders are kept until clear, so this caps every order made since the last reset, paid or not.
constexpr int kMaxOrders = 100000;

// The frame leaves <head> open, so body must supply any remaining head content and close </head>
// itself, as both callers do.
QString payPageFrame(const QString &title, const QString &body) {
    return QStringLiteral("<!doctype html><html lang=zh-CN><head><meta charset=utf-8><title>%1</title>%2")
        .arg(title, body);
}

} // namespace

Store::Store(ServiceState &service)
    : m_service(service) {}

void Store::addRoutes(Routes &routes) {
    routes.post(QStringLiteral("/user/order/create"), handlerOf(this, &Store::onOrderCreate));
    routes.read(QStringLiteral("/user/order/detail"), handlerOf(this, &Store::onOrderDetail));
    routes.post(QStringLiteral("/user/redeem/use"), handlerOf(this, &Store::onRedeem));
}

void Store::clear() {
    std::lock_guard lock(m_mutex);
    m_orders.clear();
    m_redeemed.clear();
}

// A paid order never expires. Example: an order created at second 1000 with 15 minutes to pay is
// expired from second 1901 on.
bool Store::Order::expired() const {
    return !paidAt && nowSecs() > createdAt + payInMinutes * 60;
}

QString Store::payPage(const QString &orderNumber, const QString &baseUrl) const {
    std::lock_guard lock(m_mutex);
    // An unknown number yields a null pointer and therefore an empty page.
    const auto order = m_orders.value(orderNumber);
    if (!order)
        return {};
    QString body;
    // Paid is checked before expired, and only an open order gets the confirm form, which posts to
    // /pay/<number>/confirm under the base URL.
    if (order->paidAt)
        body = QStringLiteral("<p class=ok>该订单已支付，请返回客户端查看。</p>");
    else if (order->expired())
        body = QStringLiteral("<p class=bad>订单已超时，请在客户端重新下单。</p>");
    else
        body =
            QStringLiteral(
                "<form method=post action=\"%1/pay/%2/confirm\"><button type=submit>确认支付</button></form>")
                .arg(baseUrl.toHtmlEscaped(), order->number.toHtmlEscaped());
    return payPageFrame(
        QStringLiteral("订单支付"),
        QStringLiteral(
            "<style>body{font-family:sans-serif;max-width:28em;margin:3em auto}button{font-size:1.2em;"
            "padding:.5em 2em}.ok{color:#15C073}.bad{color:#E50914}</style></head><body>"
            "<h1>订单支付</h1><p>订单号: %1</p><p>商品: %2</p><p>金额: ￥%3</p>%4"
            "<p><small>本地参考服务的模拟支付页面，不会产生真实扣款。</small></p></body></html>")
            .arg(order->number.toHtmlEscaped(), order->productName.toHtmlEscaped(),
                 QString::number(order->amount), body));
}

QString Store::confirmPayment(const QString &orderNumber) {
    // Lock order: the account book, then the store.
    Accounts &accounts = m_service.accounts();
    std::lock_guard bookLock(accounts.mutex());
    std::lock_guard lock(m_mutex);
    const auto order = m_orders.value(orderNumber);
    if (!order)
        return {};
    QString text;
    // An expired order pays nothing. An order already paid goes through markPaidLocked again,
    // which returns at once, so the page still reports success without a second grant.
    if (order->expired()) {
        text = QStringLiteral("订单已超时，请在客户端重新下单。");
    } else {
        markPaidLocked(*order);
        text = QStringLiteral("支付成功，请返回客户端。");
        m_service.logLine(QStringLiteral("order %1 paid").arg(order->number));
    }
    return payPageFrame(QStringLiteral("订单支付"),
                        QStringLiteral("</head><body><h1>%1</h1><p>订单号: %2</p></body></html>")
                            .arg(text, order->number.toHtmlEscaped()));
}

void Store::markPaidLocked(Order &order) {
    if (order.paidAt > 0)
        return;
    // paidAt is set before the account is looked up, so an order whose account is gone after a
    // reset is marked paid and grants nothing.
    order.paidAt = nowSecs();
    const Accounts &accounts = m_service.accounts();
    Account *account = accounts.byIdLocked(order.userId);
    if (!account)
        return;
    // Grants the product's days at its group's level, with no flow.
    accounts.grantLocked(*account, qint64(order.days) * kDay, 0, order.level);
    accounts.addBillLocked(*account, QStringLiteral("购买套餐"), qint64(order.days) * kDay,
                           QStringLiteral("购买「%1」，支付%2元").arg(order.productName).arg(order.amount),
                           order.number);
}

// ---- Endpoints -----------------------------------------------------------------------------

Reply Store::onOrderCreate(const Call &call, Account &account) {
    const auto productId = intParam(call.params, QStringLiteral("product_id"));
    const auto methodId = intParam(call.params, QStringLiteral("payment_method_id"));
    if (!productId || !methodId)
        return Reply::error(40090, QStringLiteral("缺少商品或支付方式"));
    QJsonObject product, method;
    int level = 0;
    // The seed is read before the store lock is taken. A later product with the same id replaces
    // an earlier match, and level comes from the group of that last match.
    for (const QJsonValue &g : m_service.seed().value(QStringLiteral("product_group_list")).toArray())
        for (const QJsonValue &p : g.toObject().value(QStringLiteral("product_list")).toArray())
            if (p.toObject().value(QStringLiteral("product_id")).toInt() == *productId) {
                product = p.toObject();
                level = g.toObject().value(QStringLiteral("level")).toInt();
            }
    // Payment methods are searched only within the chosen product, so a method id that belongs to
    // another product is refused.
    for (const QJsonValue &m : product.value(QStringLiteral("payment_method_list")).toArray())
        if (m.toObject().value(QStringLiteral("payment_method_id")).toInt() == *methodId)
            method = m.toObject();
    if (product.isEmpty() || method.isEmpty())
        return Reply::error(40091, QStringLiteral("商品或支付方式不存在"));
    // Taken while handle already holds the account book's lock, the same order confirmPayment
    // uses.
    std::lock_guard lock(m_mutex);
    if (m_orders.size() >= kMaxOrders)
        return Reply::error(40095, QStringLiteral("服务繁忙，请稍后重试"));

    auto order = std::make_shared<Order>();
    // The number is P, fourteen digits of service time to the second, then six random digits. Two
    // orders in the same second differ only in the random part.
    order->number = QStringLiteral("P") + serviceTime(nowSecs()).toString(QStringLiteral("yyyyMMddHHmmss")) +
                    Secrets::randomFrom(QStringLiteral("0123456789"), 6);
    order->userId = account.userId;
    order->productId = int(*productId);
    order->methodId = int(*methodId);
    order->productName = product.value(QStringLiteral("name")).toString();
    const double rate = method.value(QStringLiteral("discount_rate")).toDouble(1);
    // The amount is price times discount, rounded to cents: a price of 30 with rate 0.88 gives
    // 26.4. Without discount_rate the rate is 1.
    order->amount = std::round(product.value(QStringLiteral("price_current")).toDouble() * rate * 100) / 100;
    order->days = product.value(QStringLiteral("contain_vip_days")).toInt();
    order->level = level;
    order->createdAt = nowSecs();
    order->payInMinutes = method.value(QStringLiteral("_pay_in_minutes")).toInt(15);
    const QJsonObject orderJson{{QStringLiteral("order_number"), order->number},
                                {QStringLiteral("amount"), order->amount},
                                {QStringLiteral("product_name"), order->productName}};

    const QString kind = method.value(QStringLiteral("_kind")).toString();
    if (kind == QLatin1String("balance")) {
        Reply r;
        // The 1e-9 margin lets a balance equal to the amount pass despite floating-point error. A
        // short balance stores no order.
        if (account.balance + 1e-9 < order->amount) {
            r = Reply::error(40092, QStringLiteral("账户余额不足，请选择其他支付方式"));
            r.extra.insert(QStringLiteral("exception_data"),
                           QJsonObject{{QStringLiteral("is_balance_bought"), false}});
            return r;
        }
        // The balance is rounded back to cents. The order is stored before markPaidLocked so that
        // onOrderDetail later finds it as paid.
        account.balance = std::round((account.balance - order->amount) * 100) / 100;
        m_orders.insert(order->number, order);
        markPaidLocked(*order);
        r.message = QStringLiteral("已使用余额支付，获得%1天VIP").arg(order->days);
        r.extra.insert(QStringLiteral("exception_data"),
                       QJsonObject{{QStringLiteral("is_balance_bought"), true}});
        r.data = QJsonObject{{QStringLiteral("order"), orderJson}};
        return r;
    }
    m_orders.insert(order->number, order);
    // force_mobile also decides whether qr_embed_name is sent; otherwise that field is an empty
    // text.
    const bool qr = method.value(QStringLiteral("force_mobile")).toBool();
    Reply r;
    r.message = QStringLiteral("订单已创建，请在%1分钟内完成支付").arg(order->payInMinutes);
    r.data =
        QJsonObject{{QStringLiteral("order"), orderJson},
                    {QStringLiteral("jump_target"), call.baseUrl + QStringLiteral("/pay/") + order->number},
                    {QStringLiteral("jump_type"),
                     method.value(QStringLiteral("_jump_type")).toString(QStringLiteral("OUT_APP_WEB_URL"))},
                    {QStringLiteral("force_mobile"), qr},
                    {QStringLiteral("pay_in_minutes"), order->payInMinutes},
                    {QStringLiteral("qr_embed_name"),
                     qr ? method.value(QStringLiteral("_qr_embed_name")).toString() : QString()}};
    return r;
}

Reply Store::onOrderDetail(const Call &call, Account &account) {
    const QString number = strParam(call.params, QStringLiteral("order_number")).trimmed();
    if (number.isEmpty())
        return Reply::error(40093, QStringLiteral("缺少订单号"));
    std::lock_guard lock(m_mutex);
    const auto order = m_orders.value(number);
    // An order of another user gets the same error code as an unknown number.
    if (!order || order->userId != account.userId)
        return Reply::error(40094, QStringLiteral("订单不存在"));
    Reply r;
    // time_pay_succeed is 0 for an unpaid order. Status checks PAID first, then EXPIRED, then
    // UNPAID.
    r.message = order->paidAt ? QStringLiteral("支付成功，已为您开通%1天VIP").arg(order->days) : QString();
    r.data =
        QJsonObject{{QStringLiteral("order_number"), order->number},
                    {QStringLiteral("amount"), order->amount},
                    {QStringLiteral("product_name"), order->productName},
                    {QStringLiteral("status"), order->paidAt ? QStringLiteral("PAID")
                                                             : (order->expired() ? QStringLiteral("EXPIRED")
                                                                                 : QStringLiteral("UNPAID"))},
                    {QStringLiteral("time_pay_succeed"), double(order->paidAt)}};
    return r;
}

Reply Store::onRedeem(const Call &call, Account &account) {
    // Spaces are removed before the length check, so the limit of 10 to 16 counts only the other
    // characters.
    const QString code = withoutSpaces(strParam(call.params, QStringLiteral("redeem_code")));
    if (code.size() < 10 || code.size() > 16)
        return Reply::error(40040, QStringLiteral("兑换码为10~16个字符"));
    QJsonObject found;
    // Each seeded code is compared in upper case, and the loop does not stop at a match, so its
    // running time does not depend on which code matched. A later duplicate wins.
    for (const QJsonValue &v : m_service.seed().value(QStringLiteral("redeem_codes")).toArray())
        if (Secrets::equalConstantTime(v.toObject().value(QStringLiteral("code")).toString().toUpper(),
                                       code.toUpper()))
            found = v.toObject();
    if (found.isEmpty())
        return Reply::error(40041, QStringLiteral("兑换码无效或已过期"));
    const QString key = found.value(QStringLiteral("code")).toString().toUpper();
    {
        std::lock_guard lock(m_mutex);
        // Redemptions are keyed by the upper-case code. A user may redeem each code once, and a
        // single_use code can be redeemed once in total.
        QSet<int> &users = m_redeemed[key];
        if (users.contains(account.userId) ||
            (found.value(QStringLiteral("single_use")).toBool() && !users.isEmpty()))
            return Reply::error(40042, QStringLiteral("兑换码已被使用"));
        // The check and the record happen in one hold of the store lock, before the grant.
        users.insert(account.userId);
    }
    const Accounts &accounts = m_service.accounts();
    // days is scaled by kDay before truncation, so fractional days still grant their share.
    const qint64 secs = qint64(found.value(QStringLiteral("days")).toDouble() * kDay);
    const qint64 flow = qint64(found.value(QStringLiteral("flow_mb")).toDouble());
    accounts.grantLocked(account, secs, flow, found.value(QStringLiteral("level")).toInt());
    // The text names only what was granted. Days alone give the duration, flow alone gives the
    // flow, and both are joined by 和; a code that grants neither leaves the text empty.
    QString what = secs > 0 ? durationText(secs) + QStringLiteral("VIP时长") : QString();
    if (flow > 0)
        what += (what.isEmpty() ? QString() : QStringLiteral("和")) + gbText(flow) + QStringLiteral("流量");
    accounts.addBillLocked(account, QStringLiteral("兑换码"), secs, QStringLiteral("使用兑换码获得") + what);
    return m_service.globalReply(account, call, QStringLiteral("兑换成功，获得") + what);
}
