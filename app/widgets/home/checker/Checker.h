#pragma once

#include "common/NodeConnectStatus.h"
#include "framework/Context.h"
#include "platform/UiServices.h"
#include "widgets/home/scaffold/ScaffoldState.h"

#include <QString>
#include <QVariantMap>
#include <optional>

class HomeScaffoldPage;

/// The dialog of a node that may not be used.
namespace NodeConnectStatus {

/// The dialog shown instead of connecting, and where its button leads.
struct InvalidDialog {
    DialogSpec spec;
    QString jumpTo;      // the store page the button opens
    bool updateOnReturn; // redraw the scaffold when the store page closes
    bool staysUnderStore; // the button opens the store above the dialog, which stays open
};
/// From the action's data {"title", "body", "node"}, the user record and the visibility switches.
InvalidDialog invalidDialog(const QVariantMap &data, const QVariantMap &user, const QVariantMap &uiVisible);

} // namespace NodeConnectStatus

/// The backend's verdicts on the account, enforced after every global data update: plan time and
/// traffic running out stop the proxy; an abnormal account is offered a fresh one.
/// What the account checks tell the other pages.
enum class CheckerAction {
    accountChecksFailed, // plan time or traffic ran out: the node page reloads without fetching
};

namespace Checker {

inline constexpr qint64 abnormalAccountCode = 30012;

/// Code 30012 with the scaffold on top: the abnormal-account dialog, and the proxy stops at once.
void checkAccountStatus(const Context<ScaffoldState> &ctx, const HomeScaffoldPage *scaffold);
/// True while plan time is left; otherwise a connected proxy (not switching) stops with a toast.
bool checkVipTime(const Context<ScaffoldState> &ctx);
/// True within the traffic allowance; otherwise a connected proxy on a node with a rate factor
/// above 0 (not switching) stops with a toast.
bool checkCycleFlow(const Context<ScaffoldState> &ctx);
/// The dialog for a node that may not be used, and the way to the store behind its button.
void onNodeConnectStatusInvalid(const QVariantMap &data, const Context<ScaffoldState> &ctx);

} // namespace Checker
