/*
 * Carries out the settings page's actions against the services in the environment: proxy, settings
 * store, autostart, clipboard, URL opener, dialogs and loading overlay. A handler that returns
 * false lets the action go on to the reducer. One that returns true ends it here, and any state
 * change then comes from a follow-up action such as openOnStartShown or onUpdateUi. The forced
 * address flows from the dialog's field through submit, storage and a connection test.
 */
#include "SettingsEffect.h"

#include "../NodeRoutes.h"
#include "ForcedApiUrlField.h"
#include "SettingsAction.h"
#include "data/Global.h"
#include "common/Logger.h"
#include "proxy/ProxyService.h"
#include "common/Settings.h"
#include "common/Tools.h"
#include "platform/Autostart.h"
#include "common/Env.h"
#include "platform/SystemServices.h"
#include "platform/UiServices.h"
#include "session/Session.h"

#include <QPointer>

namespace {

const Logger &log() {
    return Logger::of(QStringLiteral("/node/settings/effect"));
}

// Consumed when the mode was already chosen: nothing is stored, nothing redraws.
bool _onSetProxyModeAction(const int &mode, const Context<SettingsState> &ctx) {
    log().log("_onSetProxyModeAction, mode: " + QString::number(mode));
    ProxyService *proxy = ctx.env().proxy;
    // With no proxy service the action is consumed and nothing changes.
    if (!proxy)
        return true;
    // The proxy service decides whether the action also reaches the reducer.
    return proxy->handleSettingsSetProxyMode(mode);
}

bool _onSetAllowLanConnectAction(const bool &on, const Context<SettingsState> &ctx) {
    const Env &env = ctx.env();
    if (env.settings)
        env.settings->setNode(QStringLiteral("nodeAllowLanConnect"), on);
    // The host renders its listen address at start, so a running proxy restarts to apply it.
    if (env.proxy && env.proxy->vpnIsOpen())
        ctx.spawn(env.proxy->restartProxy());
    // False, so the reducer sees the new value as well.
    return false;
}

bool _onSetAutoConnectOnOpenAction(const bool &on, const Context<SettingsState> &ctx) {
    if (ctx.env().settings)
        ctx.env().settings->setNode(QStringLiteral("nodeAutoConnectOnOpen"), on);
    return false;
}

// The desktop's entry is the truth: the setting follows what could be written, and the row shows
// what the desktop has afterwards.
bool _onSetOpenOnStartAction(const bool &on, const Context<SettingsState> &ctx) {
    const Env &env = ctx.env();
    Autostart *autostart = env.platform.autostart;
    // Without autostart there is nothing to set; the row is hidden then, since
    // openOnStartAvailable stays false.
    if (!autostart)
        return true;
    log().log(QStringLiteral("_onSetOpenOnStartAction, payload: ") + (on ? "true" : "false"));
    if (autostart->setEnabled(on)) {
        if (env.settings)
            env.settings->setSystem(QStringLiteral("systemOpenOnStart"), on);
    } else {
        Tools::showToast(env.toast, on ? QStringLiteral("无法设置开机自动启动") : QStringLiteral("无法取消开机自动启动"));
    }
    // Re-read after either outcome, so a failed change shows the entry unchanged.
    ctx.dispatch(SettingsActionCreator::openOnStartShown(autostart->isEnabled()));
    return true;
}

QCoro::Task<> openTelegram(Context<SettingsState> ctx, QString link, int port) {
    UrlOpener *opener = ctx.env().platform.urlOpener;
    bool opened = false;
    if (opener) {
        auto open = opener->open(link);
        opened = co_await open;
    }
    // A missing opener counts as a failure; the toast is skipped once the page has gone.
    if (!opened && ctx.alive())
        Tools::showToast(ctx.env().toast,
                         "无法打开Telegram，请手动添加socks5代理 127.0.0.1:" + QString::number(port), 4000);
}

bool _onTapSetProxyToTelegramAction(const Context<SettingsState> &ctx) {
    const int port = ctx.state().socks5ProxyPort;
    const QString link = SettingsTexts::telegramLink(port);
    log().log("_onSetProxyToTelegramAction, 内容: " + link);
    ctx.spawn(openTelegram(ctx, link, port));
    return true;
}

bool _onTapCopyHttpProxiesAction(const Context<SettingsState> &ctx) {
    const QString commands = SettingsTexts::httpProxyCommands(ctx.state().socks5ProxyPort);
    log().log("_onTapCopyHttpProxiesAction, 内容: " + commands);
    if (Clipboard *clipboard = ctx.env().platform.clipboard)
        clipboard->setText(commands);
    Tools::showToast(ctx.env().toast, QStringLiteral("终端HTTP代理命令已复制"));
    return true;
}

// The system settings as stored, for the page to show.
Action systemSettingsShown(const Settings &settings) {
    return SettingsActionCreator::onUpdateUi(settings.getSystem(QStringLiteral("developerOptions")) ==
                                                 QVariant(true),
                                             settings.getSystem(QStringLiteral("forcedApiUrl")).toString());
}

// Sees the count before the reducer moves it.
bool _onLongPressTitleAction(const Context<SettingsState> &ctx) {
    Settings *settings = ctx.env().settings;
    if (!settings)
        return false;
    const int count = ctx.state().titleLongPressCount;
    // With developer options on, any press turns them off. Otherwise a count of 5 gives the hint
    // and a count above 6 turns them on; other counts show nothing.
    if (settings->getSystem(QStringLiteral("developerOptions")) == QVariant(true)) {
        settings->setSystem(QStringLiteral("developerOptions"), false);
        Tools::showToast(ctx.env().toast, QStringLiteral("已关闭开发者模式"));
    } else if (count == 5) {
        Tools::showToast(ctx.env().toast, QStringLiteral("再按2次开启开发者模式"));
    } else if (count > 6) {
        settings->setSystem(QStringLiteral("developerOptions"), true);
        Tools::showToast(ctx.env().toast, QStringLiteral("已开启开发者模式"));
    }
    // Every press, changed or not, refreshes the page's copy of the stored system settings.
    ctx.dispatch(systemSettingsShown(*settings));
    return false;
}

QCoro::Task<> editForcedApiUrl(Context<SettingsState> ctx, QPointer<ForcedApiUrlField> field) {
    DialogSpec spec;
    spec.header = DialogSpec::Header::custom;
    spec.headerIcon = QStringLiteral("api");
    spec.headerStyle = QStringLiteral("GREEN");
    spec.title = QStringLiteral("输入接口地址");
    spec.bodyComponent = QUrl(QStringLiteral("qrc:/Pomarel/Node/ForcedApiUrlBody.qml"));
    // The dialog body edits the page's field directly; the pointer is null if the field is already
    // gone.
    spec.bodyProperties = {{QStringLiteral("field"), QVariant::fromValue<QObject *>(field.data())}};
    spec.buttons = DialogSpec::Buttons::yesNo;
    spec.yesText = QStringLiteral("提交");
    spec.yesStyle = QStringLiteral("GREEN");
    spec.dismissOnTapOutside = true;
    spec.dismissOnBackKey = true;
    const QString key = co_await ctx.env().dialogs->open(spec);
    // Any result other than "yes" ends without submitting.
    if (!ctx.alive() || key != QLatin1String("yes"))
        co_return;
    // The submit runs as its own action, so the text is read from the field at that moment.
    ctx.dispatch(SettingsActionCreator::onTapSubmitForcedApiUrl());
}

bool _onPressEditForcedApiUrlAction(const Context<SettingsState> &ctx, ForcedApiUrlField *field) {
    log().log(QStringLiteral("_onPressEditForcedApiUrlAction, 指定接口地址"));
    // The raw pointer becomes the task's QPointer, so the open dialog's task sees null if the page
    // deletes the field.
    if (ctx.env().dialogs && field)
        ctx.spawn(editForcedApiUrl(ctx, field));
    return true;
}

QCoro::Task<> testConnection(Context<SettingsState> ctx) {
    const Env &env = ctx.env();
    if (env.loading)
        env.loading->show(QStringLiteral("请求数据中.."));
    bool ok = false;
    if (env.global)
        ok = co_await env.global->updateGlobalData(true);
    // The overlay is the window's: hide it even when the page has gone meanwhile.
    if (env.loading)
        env.loading->hide();
    if (!ctx.alive())
        co_return;
    const QString serverTime =
        env.session ? Tools::getStringValue(env.session->value().imageTexts, {QStringLiteral("server_time")})
                    : QString();
    // Success needs both a true result and a non-empty server time in the session's image texts.
    if (ok && !serverTime.isEmpty())
        Tools::showToast(env.toast, "连接成功，服务器时间: " + serverTime);
    else
        Tools::showToast(env.toast, QStringLiteral("连接失败或超时，请重试"));
}

bool _onTapSubmitForcedApiUrlAction(const Context<SettingsState> &ctx, ForcedApiUrlField *field) {
    if (!field)
        return true;
    // Normalized first, so a text of only spaces becomes empty, passes the check and is stored as
    // the empty address.
    const QString text = ForcedApiUrlField::normalize(field->text());
    if (ForcedApiUrlField::refusesSubmit(text)) {
        Tools::showToast(ctx.env().toast, QStringLiteral("接口地址不合规范，请重新检查输入"));
        // The dialog closed with its button press: open it again over the text as typed.
        ctx.dispatch(SettingsActionCreator::onPressEditForcedApiUrl());
        return true;
    }
    // The field is rewritten with the normalized text so it holds exactly what is stored.
    field->setText(text);
    if (Settings *settings = ctx.env().settings) {
        settings->setSystem(QStringLiteral("forcedApiUrl"), text);
        // The page's copy is refreshed from storage rather than from the text.
        ctx.dispatch(systemSettingsShown(*settings));
    }
    log().log("_onTapSubmitForcedApiUrlAction, 保存: " + text);
    // Every accepted submit is followed by a connection test.
    ctx.spawn(testConnection(ctx));
    return true;
}

bool _onOpenSubscribeAction(const Context<SettingsState> &ctx) {
    // The coroutine takes the context by value, so the context stays valid for the whole jump
    // after the handler returns.
    ctx.spawn([](Context<SettingsState> c) -> QCoro::Task<> {
        co_await NodeRoutes::jump(c.env(), QString::fromLatin1(NodeRoutes::subscribe));
    }(ctx));
    return true;
}

bool _onBackAction(const Context<SettingsState> &ctx) {
    NodeRoutes::back(ctx.env());
    return true;
}

} // namespace

namespace SettingsTexts {

QString telegramLink(int socks5Port) {
    return QStringLiteral("tg://socks?server=127.0.0.1&port=") + QString::number(socks5Port);
}

QString httpProxyCommands(int socks5Port) {
    const QString port = QString::number(socks5Port - 1);
    return "export http_proxy=http://127.0.0.1:" + port + ";export https_proxy=http://127.0.0.1:" + port +
           ";";
}

} // namespace SettingsTexts

Effect<SettingsState> buildSettingsEffect(ForcedApiUrlField *field) {
    // The effect can outlive the field, so the field is held by QPointer and read anew on each
    // call; both field handlers check for null.
    QPointer<ForcedApiUrlField> guarded(field);
    // Adapts a handler that takes the field to the framework's action signature, dropping the
    // action, since neither handler needs a payload.
    const auto withField = [guarded](bool (*fn)(const Context<SettingsState> &, ForcedApiUrlField *)) {
        return [guarded, fn](const Action &, const Context<SettingsState> &ctx) {
            return fn(ctx, guarded.data());
        };
    };
    return Effect<SettingsState>()
        .on(SettingsAction::setProxyMode, &_onSetProxyModeAction)
        .on(SettingsAction::setAllowLanConnect, &_onSetAllowLanConnectAction)
        .on(SettingsAction::setAutoConnectOnOpen, &_onSetAutoConnectOnOpenAction)
        .on(SettingsAction::setOpenOnStart, &_onSetOpenOnStartAction)
        .on(SettingsAction::tapSetProxyToTelegram, &_onTapSetProxyToTelegramAction)
        .on(SettingsAction::tapCopyHttpProxies, &_onTapCopyHttpProxiesAction)
        .on(SettingsAction::onLongPressTitle, &_onLongPressTitleAction)
        .onAction(SettingsAction::onPressEditForcedApiUrl, withField(&_onPressEditForcedApiUrlAction))
        .onAction(SettingsAction::onTapSubmitForcedApiUrl, withField(&_onTapSubmitForcedApiUrlAction))
        .on(SettingsAction::openSubscribe, &_onOpenSubscribeAction)
        .on(SettingsAction::back, &_onBackAction);
}
