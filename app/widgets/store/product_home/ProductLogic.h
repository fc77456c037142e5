#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

struct ProductState;

/// The decisions of the product home, as pure functions over the catalogue the service sends.
/// Every lookup is checked: a missing or mistyped list reads as empty, an index past a list's end
/// as nothing, so no catalogue can make the page read past a list.
namespace ProductLogic {

/// The list under `key`, or empty when it is missing or not a list.
QVariantList listOf(const QVariantMap &record, const QString &key);
/// The record at `index`, or empty when out of range or not a record.
QVariantMap recordAt(const QVariantList &list, int index);

/// The group open first: the second when there are two or more, else the first.
int initialTab(int groupCount);
/// The selected group, product and payment method of `s` (empty records when there is none).
QVariantMap tab(const ProductState &s);
QVariantMap product(const ProductState &s);
QVariantMap payment(const ProductState &s);

/// A price the service sent: a number, or a text that is a plain decimal number; none for
/// anything else, a negative or a non-finite value, or one too large to count in whole fen.
std::optional<double> price(const QVariant &value);
/// A price as sent, for the card ("29.9", "15"); "--" when it is not a price.
QString priceText(const QVariant &value);
/// A whole number of fen in yuan: 3000 → "30", 2990 → "29.9", 2999 → "29.99".
QString formatFen(qint64 fen);
/// The buy button's price: the product's price as sent when it has no payment methods, else the
/// price times the method's discount rate, rounded to whole fen (a half away from zero).
QString getFinalPrice(const QVariantMap &product, const QVariantMap &payment);
/// The discounted price in whole fen; none when the price, or the price times the rate, is not an
/// amount in range.
std::optional<qint64> finalFen(const QVariantMap &product, const QVariantMap &payment);

/// "立即购买 (￥<price>元)"; "暂无可购买的套餐" when nothing is selected.
QString buyButtonText(const ProductState &s);
/// The button works only for a product with a payment method and a final price in range.
bool canBuy(const ProductState &s);

/// The state the page opens with for a catalogue.
ProductState adoptCatalogue(const ProductState &s, const QVariantList &groups);

/// The card's title: the name, and " (+<days>天)" when the plan includes days.
QString cardTitle(const QVariantMap &product);
/// The payment heading: "选择支付方式", with the count in parentheses from two methods on.
QString paymentHeading(int count);
/// The privilege heading: "VIP特权(<count>)".
QString privilegeHeading(int count);

/// The view's rebuild trace: "重构: 商品购买, <tab>-<product>-<payment>".
QString rebuildTrace(const ProductState &s);

} // namespace ProductLogic
