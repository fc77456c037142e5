#pragma once

#include "ProductState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "framework/RowListModel.h"
#include "routers/Router.h"
#include "widgets/store/user_info/UserInfoComponent.h"

#include <QtQml/qqmlregistration.h>

class ProductStore;

/// "/product/home" (opened with `from` and, after a failed connection, `reason_type`): the store.
class ProductHomePage : public Page<ProductState> {
public:
    using Store = ProductStore;
    static constexpr const char *view = "qrc:/Pomarel/Store/ProductHomeView.qml";
    ProductHomePage(const Env &env, const RouteParams &params);
};

/// The rows the product home shows, from its state (the view lays them out).
namespace ProductRows {
/// [{key, label, selected}] per group: "<level_name>(<product count>)".
QList<QVariantMap> tabs(const ProductState &s);
/// [{key, title, promoteText, promoteTips, price, convertText, discountText, background}] of the
/// selected group.
QList<QVariantMap> cards(const ProductState &s);
/// [{key, name, description, discountText, icon, selected}] of the selected product.
QList<QVariantMap> payments(const ProductState &s);
/// [{key, name, icon}] of the selected group, with the record under "record".
QList<QVariantMap> privileges(const ProductState &s);
} // namespace ProductRows

/// What ProductHomeView.qml binds to.
class ProductStore : public StoreOf<ProductHomePage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(UserInfoCardModel *userInfo READ userInfo CONSTANT)
    Q_PROPERTY(RowListModel *tabs READ tabs CONSTANT)
    Q_PROPERTY(RowListModel *cards READ cards CONSTANT)
    Q_PROPERTY(int pagerIndex READ pagerIndex NOTIFY changed)
    Q_PROPERTY(QString emptyGroupText READ emptyGroupText NOTIFY changed)
    Q_PROPERTY(RowListModel *privileges READ privileges CONSTANT)
    Q_PROPERTY(QString privilegeHeading READ privilegeHeading NOTIFY changed)
    Q_PROPERTY(RowListModel *payments READ payments CONSTANT)
    Q_PROPERTY(QString paymentHeading READ paymentHeading NOTIFY changed)
    Q_PROPERTY(bool noPayments READ noPayments NOTIFY changed)
    Q_PROPERTY(QString buyText READ buyText NOTIFY changed)
    Q_PROPERTY(bool canBuy READ canBuy NOTIFY changed)
    Q_PROPERTY(bool buying READ buying NOTIFY changed)
    Q_PROPERTY(int refreshDone READ refreshDone NOTIFY changed)
    Q_PROPERTY(QString serverTime READ serverTime NOTIFY changed)
public:
    explicit ProductStore(ProductHomePage *page);

    QString title() const;
    UserInfoCardModel *userInfo() const { return m_userInfo; }
    RowListModel *tabs() const { return m_tabs; }
    RowListModel *cards() const { return m_cards; }
    int pagerIndex() const;
    /// Shown instead of the cards: no catalogue at all, or a group without products.
    QString emptyGroupText() const;
    RowListModel *privileges() const { return m_privileges; }
    QString privilegeHeading() const;
    RowListModel *payments() const { return m_payments; }
    QString paymentHeading() const;
    bool noPayments() const;
    QString buyText() const;
    bool canBuy() const;
    bool buying() const { return state().isBuying; }
    int refreshDone() const { return state().refreshDone; }
    QString serverTime() const;

    Q_INVOKABLE void selectTab(int index);
    Q_INVOKABLE void selectProduct(int index);
    Q_INVOKABLE void selectPayment(int index);
    Q_INVOKABLE void buy();
    Q_INVOKABLE void paymentQuestion();
    Q_INVOKABLE void tapPrivilege(int index);
    Q_INVOKABLE void openCompare();
    Q_INVOKABLE void pullToRefresh();
    Q_INVOKABLE void back();

private:
    void refreshRows();

    UserInfoCardModel *m_userInfo;
    RowListModel *m_tabs;
    RowListModel *m_cards;
    RowListModel *m_privileges;
    RowListModel *m_payments;
};
