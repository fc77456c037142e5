#pragma once

#include "framework/PageStore.h"

#include <QColor>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class HomeScaffoldPage;

/// What the scaffold's connect button and tab bar show, for one state and user record.
namespace ScaffoldLook {
/// "剩余" and the remaining traffic; empty without a text. A text that already says "剩余" is
/// shown as it is.
QString trafficLine(const QString &flowCycleLeftText);
/// "assets/images/tab-home.png", "…/tab-me-selected.png", …
QString tabIcon(int index, bool selected);
} // namespace ScaffoldLook

/// What ScaffoldView.qml binds to.
class ScaffoldStore : public PageStore {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its page")
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(QColor buttonColor READ buttonColor NOTIFY changed)
    Q_PROPERTY(bool switching READ switching NOTIFY changed)
    Q_PROPERTY(QString trafficLine READ trafficLine NOTIFY changed)
    Q_PROPERTY(int currentTab READ currentTab NOTIFY changed)
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY changed)
    Q_PROPERTY(QObject *nodeTabStore READ nodeTabStore CONSTANT)
    Q_PROPERTY(QUrl nodeTabView READ nodeTabView CONSTANT)
    Q_PROPERTY(QObject *userTabStore READ userTabStore CONSTANT)
    Q_PROPERTY(QUrl userTabView READ userTabView CONSTANT)
public:
    ScaffoldStore(HomeScaffoldPage *page, QObject *parent = nullptr);

    QString buttonText() const;
    QColor buttonColor() const;
    bool switching() const;
    QString trafficLine() const;
    int currentTab() const;
    /// [{label, icon, color}] for tab 0 ("节点") and tab 1 ("我的").
    QVariantList tabs() const;
    QObject *nodeTabStore() const;
    QUrl nodeTabView() const;
    QObject *userTabStore() const;
    QUrl userTabView() const;

    Q_INVOKABLE void pressTab(int index);
    /// The connect button: connects with the selected node, or disconnects.
    Q_INVOKABLE void pressConnect();

private:
    HomeScaffoldPage *m_page;
};
