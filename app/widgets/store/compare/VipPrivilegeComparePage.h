#pragma once

#include "CompareState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "routers/Router.h"

#include <QUrl>
#include <QtQml/qqmlregistration.h>

class CompareStore;

/// "/product/compare" ("VIP特权对比"): no parameters and no state of its own.
class VipPrivilegeComparePage : public Page<CompareState> {
public:
    using Store = CompareStore;
    static constexpr const char *view = "qrc:/Pomarel/Store/VipPrivilegeCompareView.qml";
    VipPrivilegeComparePage(const Env &env, const RouteParams &params);
};

/// What VipPrivilegeCompareView.qml binds to.
class CompareStore : public StoreOf<VipPrivilegeComparePage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(QUrl image READ image NOTIFY changed)
    Q_PROPERTY(QString preferText READ preferText NOTIFY changed)
public:
    using StoreOf::StoreOf;
    /// "privilege_compare_image" by the picture rule; empty shows no picture.
    QUrl image() const;
    /// "payment_prefer_text"; the box shows only when it is not empty.
    QString preferText() const;
    Q_INVOKABLE void back();
};
