/*
 * Handles the presses on group headers and on the row under the last group, with dialogs and route
 * jumps. Each handler logs, then spawns a coroutine on the page context. The group info dialog
 * shows the tapped group's name and description. The more-nodes offer reads its text from the
 * session's image texts and may jump to the store. Know-more jumps straight to the node FAQ. The
 * dialog handlers spawn nothing when there is no dialog service, yet return true either way.
 */
#include "GroupEffect.h"

#include "../../NodeRoutes.h"
#include "GroupAction.h"
#include "common/Logger.h"
#include "common/Tools.h"
#include "common/Env.h"
#include "platform/UiServices.h"
#include "widgets/home/scaffold/ScaffoldAction.h"

namespace {

const Logger &log() {
    return Logger::of(QStringLiteral("/node/home/group/effect"));
}

QCoro::Task<> showGroupInfo(Context<NodeState> ctx, QVariantMap group) {
    DialogSpec spec;
    spec.header = DialogSpec::Header::none;
    spec.title = Tools::getStringValue(group, {QStringLiteral("name")});
    spec.body = Tools::getStringValue(group, {QStringLiteral("description")});
    spec.buttons = DialogSpec::Buttons::yesNo;
    spec.yesText = QStringLiteral("我知道了");
    spec.dismissOnTapOutside = true;
    spec.dismissOnBackKey = true;
    // The answer is ignored, so no alive check follows the await.
    co_await ctx.env().dialogs->open(spec);
}

bool _onTapGroupInfoAction(const QVariantMap &group, const Context<NodeState> &ctx) {
    log().log("_onTapGroupInfoAction, " + Tools::getStringValue(group, {QStringLiteral("name")}));
    if (ctx.env().dialogs)
        ctx.spawn(showGroupInfo(ctx, group));
    return true;
}

QCoro::Task<> offerMoreNodes(Context<NodeState> ctx) {
    const Env &env = ctx.env();
    DialogSpec spec;
    spec.header = DialogSpec::Header::custom;
    spec.headerIcon = QStringLiteral("dns");
    spec.headerStyle = QStringLiteral("GREEN");
    spec.title = QStringLiteral("更多节点");
    spec.body = Tools::getStringValue(ctx.state().session.imageTexts, {QStringLiteral("more_node_tip_text")});
    spec.buttons = DialogSpec::Buttons::yesNo;
    spec.yesText = QStringLiteral("前往了解");
    spec.yesStyle = QStringLiteral("GREEN");
    spec.dismissOnTapOutside = true;
    spec.dismissOnBackKey = true;
    const QString key = co_await env.dialogs->open(spec);
    // Any key but "yes" ends the flow, as does a page that went away while the dialog was open.
    if (!ctx.alive() || key != QLatin1String("yes"))
        co_return;
    co_await NodeRoutes::jump(env, QString::fromLatin1(NodeRoutes::storeFromNodeMore));
    if (!ctx.alive())
        co_return;
    // Back from the store: plan and nodes may have changed, so the scaffold redraws its tab.
    ctx.broadcast(ScaffoldActionCreator::onUpdateUIAction());
}

bool _onPressNeedMoreNodeAction(const Context<NodeState> &ctx) {
    log().log(QStringLiteral("_onPressNeedMoreNodeAction"));
    if (ctx.env().dialogs)
        ctx.spawn(offerMoreNodes(ctx));
    return true;
}

bool _onPressKnowMoreAction(const Context<NodeState> &ctx) {
    log().log(QStringLiteral("_onPressKnowMoreAction"));
    // Unlike the dialog handlers, this one checks no service. The lambda takes the context by
    // value, so the coroutine frame holds its own copy after the handler returns.
    ctx.spawn([](Context<NodeState> c) -> QCoro::Task<> {
        co_await NodeRoutes::jump(c.env(), QString::fromLatin1(NodeRoutes::faqNodes));
    }(ctx));
    return true;
}

} // namespace

Effect<NodeState> buildGroupEffect() {
    return Effect<NodeState>()
        .on(GroupAction::tapGroupInfo, &_onTapGroupInfoAction)
        .on(GroupAction::pressNeedMoreNode, &_onPressNeedMoreNodeAction)
        .on(GroupAction::pressKnowMore, &_onPressKnowMoreAction);
}
