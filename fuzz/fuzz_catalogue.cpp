// The store's catalogue as the service sends it (the global data's product group list): every
// group, product and payment method through the product home's decisions.
#include "FuzzSupport.h"
#include "common/Json.h"
#include "widgets/store/product_home/ProductLogic.h"
#include "widgets/store/product_home/ProductState.h"

#include <QRegularExpression>

POMAREL_FUZZ_INIT

namespace {

// What the screen may show for a price: "--", or yuan with at most two decimals.
bool shownAsAmount(const QString &text) {
    static const QRegularExpression amount(QStringLiteral("^(--|[0-9]+(\\.[0-9]{1,2})?)$"));
    return amount.match(text).hasMatch();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
    const std::optional<QVariant> parsed = Json::parse(QString::fromUtf8(fuzz::bytes(bytes, size)));
    if (!parsed)
        return 0;
    const QVariantList groups = parsed->toList();
    ProductState s = ProductLogic::adoptCatalogue(ProductState{}, groups);
    for (int g = 0; g < groups.size(); ++g) {
        const QVariantList products = ProductLogic::listOf(ProductLogic::recordAt(groups, g), QStringLiteral("product_list"));
        for (int p = 0; p < products.size(); ++p) {
            const QVariantMap product = ProductLogic::recordAt(products, p);
            const QString card = ProductLogic::priceText(product.value(QStringLiteral("price_current")));
            fuzz::check(shownAsAmount(card), "a card's price is an amount or \"--\"", card);
            ProductLogic::cardTitle(product);
            const QVariantList methods = ProductLogic::listOf(product, QStringLiteral("payment_method_list"));
            for (int m = 0; m <= methods.size(); ++m) {
                s.tabIndex = g;
                s.productIndex = p;
                s.paymentIndex = m;
                const QString final = ProductLogic::getFinalPrice(product, ProductLogic::recordAt(methods, m));
                fuzz::check(shownAsAmount(final), "the final price is an amount or \"--\"", final);
                const bool buyable = ProductLogic::canBuy(s);
                const QString button = ProductLogic::buyButtonText(s);
                // A button that buys names the price it buys at.
                fuzz::check(!buyable || !button.contains(QStringLiteral("--")), "a purchase without a price", button);
            }
        }
    }
    return 0;
}
