#pragma once

#include "FaqState.h"
#include "framework/Page.h"
#include "framework/PageStore.h"
#include "routers/Router.h"

#include <QColor>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class FaqStore;

/// The FAQ ("/misc/faq?category=2&child=1"): the service's question groups as tabs, each a list
/// of panels that unfold. It makes no request: the groups come with the global data.
class MiscFaqPage : public Page<FaqState> {
public:
    using Store = FaqStore;
    static constexpr const char *view = "qrc:/Pomarel/Misc/FaqView.qml";
    MiscFaqPage(const Env &env, const RouteParams &params);
};

/// What the FAQ shows, by state and theme.
namespace FaqLook {
/// The rows of one group: [{question, answer, expanded, corners}].
QVariantList rows(const FaqGroupState &group);
QColor indicatorColor();
QColor tabLabelColor(bool selected, bool dark);
QColor answerColor(bool dark);
/// Shown instead of the tabs when the service publishes no question.
QString emptyTitle();
QString emptyHint();
} // namespace FaqLook

/// What FaqView.qml binds to.
class FaqStore : public StoreOf<MiscFaqPage> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QStringList tabs READ tabs NOTIFY changed)
    Q_PROPERTY(int currentTab READ currentTab NOTIFY changed)
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle CONSTANT)
    Q_PROPERTY(QString emptyHint READ emptyHint CONSTANT)
    Q_PROPERTY(QColor indicatorColor READ indicatorColor CONSTANT)
public:
    using StoreOf::StoreOf;
    QString title() const { return QStringLiteral("常见问题"); }
    QStringList tabs() const;
    int currentTab() const { return state().currentTab; }
    /// One entry per tab: its rows (FaqLook::rows).
    QVariantList groups() const;
    bool empty() const { return state().groups.isEmpty(); }
    QString emptyTitle() const { return FaqLook::emptyTitle(); }
    QString emptyHint() const { return FaqLook::emptyHint(); }
    QColor indicatorColor() const { return FaqLook::indicatorColor(); }
    Q_INVOKABLE QColor tabLabelColor(bool selected, bool dark) const {
        return FaqLook::tabLabelColor(selected, dark);
    }
    Q_INVOKABLE QColor answerColor(bool dark) const { return FaqLook::answerColor(dark); }

    Q_INVOKABLE void selectTab(int tab);
    Q_INVOKABLE void toggle(int groupIndex, int index, bool wasExpanded);
    Q_INVOKABLE void copyAnswer(int groupIndex, int index);
    Q_INVOKABLE void back();
};
