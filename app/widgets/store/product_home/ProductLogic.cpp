/*
 * Pure selection and price logic for the product home, with no state of its own. Records and lists
 * are read only through listOf and recordAt, and tab, product and payment chain group to
 * product_list to payment_method_list by the three indices in ProductState; a missing link gives
 * an empty record. A price goes through price, which accepts a number or decimal text that fits in
 * whole fen, then through finalFen and formatFen to the button text. adoptCatalogue rebuilds the
 * indices and pager pages when a new catalogue arrives, cutting each one to what exists.
 */
#include "ProductLogic.h"

#include "ProductState.h"
#include "common/Tools.h"

#include <cmath>

namespace ProductLogic {

namespace {

// The most fen a price may come to: every whole number up to it is exact in a double, so the
// rounding below never leaves it, and it is far beyond any real price (about 90 trillion yuan).
constexpr double maxFen = 9007199254740992.0; // 2^53

// A whole number of fen, or none beyond the range (a NaN compares false too).
std::optional<qint64> wholeFen(double fen) {
    if (!(std::abs(fen) <= maxFen))
        return std::nullopt;
    // llround rounds a half away from zero, so 2849.5 gives 2850; within maxFen the result fits in
    // a qint64.
    return std::llround(fen);
}

// Cuts an index into 0..count-1. An empty list or a negative index gives 0; index 5 with 3 items
// gives 2.
int clampIndex(int index, qsizetype count) {
    if (count <= 0 || index < 0)
        return 0;
    return int(std::min<qsizetype>(index, count - 1));
}

} // namespace

QVariantList listOf(const QVariantMap &record, const QString &key) {
    const QVariant value = record.value(key);
    // The type id is checked, so whatever lies under the key is never converted into a list. A
    // missing key gives an invalid QVariant and so an empty list.
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

QVariantMap recordAt(const QVariantList &list, int index) {
    if (index < 0 || index >= list.size())
        return {};
    const QVariant value = list.at(index);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

int initialTab(int groupCount) {
    return groupCount >= 2 ? 1 : 0;
}

QVariantMap tab(const ProductState &s) {
    return recordAt(s.productGroupList, s.tabIndex);
}

// Each selector builds on the one before it, so an out-of-range tab also makes product and payment
// empty.
QVariantMap product(const ProductState &s) {
    return recordAt(listOf(tab(s), QStringLiteral("product_list")), s.productIndex);
}

QVariantMap payment(const ProductState &s) {
    return recordAt(listOf(product(s), QStringLiteral("payment_method_list")), s.paymentIndex);
}

std::optional<double> price(const QVariant &value) {
    double number = 0;
    if (Tools::isNumber(value)) {
        number = value.toDouble();
    } else if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        number = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Multiplying by 100 checks that the amount still fits in whole fen. Zero passes; a negative
    // or infinite value does not.
    if (!std::isfinite(number) || number < 0 || !wholeFen(number * 100))
        return std::nullopt;
    return number;
}

QString formatFen(qint64 fen) {
    const bool negative = fen < 0;
    const qint64 magnitude = negative ? -fen : fen;
    QString text = QString::number(magnitude / 100);
    const qint64 cents = magnitude % 100;
    // A nonzero cent value ending in 0 keeps one digit: 2990 has cents 90 and gives "29.9". Cents
    // such as 5 go to Tools::formatNumZero instead, and 0 cents adds no point, so 3000 gives "30".
    if (cents % 10 == 0 && cents != 0)
        text += '.' + QString::number(cents / 10);
    else if (cents != 0)
        text += '.' + Tools::formatNumZero(cents);
    // The sign is put back in front of the magnitude, so -250 gives "-2.5".
    return negative ? '-' + text : text;
}

QString priceText(const QVariant &value) {
    const std::optional<double> p = price(value);
    // Once price returns a value, its times-100 check has already passed, so the inner optional is
    // always set.
    return p ? formatFen(*wholeFen(*p * 100)) : QStringLiteral("--");
}

std::optional<qint64> finalFen(const QVariantMap &product, const QVariantMap &payment) {
    const std::optional<double> p = price(product.value(QStringLiteral("price_current")));
    if (!p)
        return std::nullopt;
    // A rate the service left out (or sent as something else) is no discount.
    const std::optional<double> rate = price(payment.value(QStringLiteral("discount_rate")));
    // A missing or unreadable discount_rate counts as 1.0. For example, price 29.9 with rate 0.8
    // gives about 2392 fen. A rate above 1 is not refused.
    double fen = *p * rate.value_or(1.0) * 100;
    // Products of decimals carry binary noise (28.499999…): settle it before rounding the half.
    fen = std::round(fen * 1e6) / 1e6;
    // Even after a valid price, this can be none when price times rate goes past maxFen.
    return wholeFen(fen);
}

QString getFinalPrice(const QVariantMap &product, const QVariantMap &payment) {
    // A product with no payment methods shows its price as sent, undiscounted, even though canBuy
    // is false for it.
    if (listOf(product, QStringLiteral("payment_method_list")).isEmpty())
        return priceText(product.value(QStringLiteral("price_current")));
    const std::optional<qint64> fen = finalFen(product, payment);
    return fen ? formatFen(*fen) : QStringLiteral("--");
}

bool canBuy(const ProductState &s) {
    const QVariantMap p = product(s);
    // All four must hold: a product, at least one method, a selected method in range, and a final
    // price in range.
    return !p.isEmpty() && !listOf(p, QStringLiteral("payment_method_list")).isEmpty() &&
           !payment(s).isEmpty() && finalFen(p, payment(s)).has_value();
}

QString buyButtonText(const ProductState &s) {
    const QVariantMap p = product(s);
    if (p.isEmpty())
        return QStringLiteral("暂无可购买的套餐");
    return QStringLiteral("立即购买 (￥") + getFinalPrice(p, payment(s)) + QStringLiteral("元)");
}

ProductState adoptCatalogue(const ProductState &s, const QVariantList &groups) {
    ProductState next = s;
    // Only the first catalogue (no groups and no pagers yet) opens on initialTab. Later ones keep
    // the open tab, cut to the new group count.
    const bool first = s.productGroupList.isEmpty() && s.cardPagers.isEmpty();
    next.productGroupList = groups;
    QList<int> pagers;
    for (int i = 0; i < groups.size(); ++i) {
        const qsizetype products = listOf(recordAt(groups, i), QStringLiteral("product_list")).size();
        // A group keeps its remembered page, clamped to its current product count; a group with no
        // page yet starts at 0.
        pagers.append(clampIndex(i < s.cardPagers.size() ? s.cardPagers.at(i) : 0, products));
    }
    next.cardPagers = pagers;
    next.tabIndex = first ? initialTab(int(groups.size())) : clampIndex(s.tabIndex, groups.size());
    // The selection is the card the group's pager shows (cut to the group's products above).
    next.productIndex = next.tabIndex < pagers.size() ? pagers.at(next.tabIndex) : 0;
    const qsizetype methods = listOf(product(next), QStringLiteral("payment_method_list")).size();
    // The payment index survives while it is within the new product's methods, otherwise it goes
    // back to 0. For example, index 2 with two methods gives 0.
    next.paymentIndex = s.paymentIndex < methods ? std::max(0, s.paymentIndex) : 0;
    return next;
}

QString cardTitle(const QVariantMap &product) {
    QString title = Tools::getStringValue(product, {QStringLiteral("name")});
    const qint64 days = Tools::getIntValue(product, {QStringLiteral("contain_vip_days")});
    // Zero or negative days add nothing; 30 gives "name (+30天)".
    if (days >= 1)
        title += QStringLiteral(" (+") + QString::number(days) + QStringLiteral("天)");
    return title;
}

QString paymentHeading(int count) {
    QString text = QStringLiteral("选择支付方式");
    if (count >= 2)
        text += '(' + QString::number(count) + ')';
    return text;
}

QString privilegeHeading(int count) {
    return QStringLiteral("VIP特权(") + QString::number(count) + ')';
}

QString rebuildTrace(const ProductState &s) {
    return QStringLiteral("重构: 商品购买, %1-%2-%3").arg(s.tabIndex).arg(s.productIndex).arg(s.paymentIndex);
}

} // namespace ProductLogic
