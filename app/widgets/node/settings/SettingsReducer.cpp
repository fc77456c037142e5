/*
 * Builds the settings page's reducer. Each handler copies the incoming state, changes one or two
 * fields from the action's payload and returns the copy, so the state passed in is left as it was.
 * The setters for proxy mode, LAN access and auto-connect also log their payload. The title
 * handler only advances a counter. The UI update copies two system settings. The session field is
 * not written by any handler here; it is handed to followSession instead.
 */
#include "SettingsReducer.h"

#include "SettingsAction.h"
#include "common/Logger.h"

namespace {

const Logger &log() {
    return Logger::of(QStringLiteral("/node/settings/reducer"));
}

SettingsState _onSetProxyMode(const SettingsState &s, const int &mode) {
    log().log("_onSetProxyModeAction, payload: " + QString::number(mode));
    SettingsState next = s;
    next.proxyModeCurrent = mode;
    return next;
}

SettingsState _onSetAllowLanConnect(const SettingsState &s, const bool &on) {
    log().log(QStringLiteral("_onSetAllowLanConnectAction, payload: ") + (on ? "true" : "false"));
    SettingsState next = s;
    next.allowLanConnect = on;
    return next;
}

SettingsState _onSetAutoConnectOnOpen(const SettingsState &s, const bool &on) {
    log().log(QStringLiteral("_onSetAutoConnectOnOpenAction, payload: ") + (on ? "true" : "false"));
    SettingsState next = s;
    next.autoConnectOnOpen = on;
    return next;
}

SettingsState _onOpenOnStartShown(const SettingsState &s, const bool &on) {
    SettingsState next = s;
    next.openOnStart = on;
    return next;
}

// Seven taps turn developer mode on; the count then starts over.
SettingsState _onLongPressTitle(const SettingsState &s) {
    SettingsState next = s;
    // Starting from the default 1, six presses reach 7. The seventh press gives 0, and the count
    // climbs from there again, so later rounds take eight presses to reach 7.
    next.titleLongPressCount = s.titleLongPressCount < 7 ? s.titleLongPressCount + 1 : 0;
    return next;
}

// Only the two system settings are taken from the payload; every other field keeps its current
// value.
SettingsState _onUpdateUi(const SettingsState &s, const SystemSettingsShown &shown) {
    SettingsState next = s;
    next.developerOptions = shown.developerOptions;
    next.forcedApiUrl = shown.forcedApiUrl;
    return next;
}

} // namespace

Reducer<SettingsState> buildSettingsReducer() {
    // Each SettingsAction maps to exactly one handler above. The session member pointer goes to
    // followSession because none of these handlers writes that field.
    return Reducer<SettingsState>()
        .on(SettingsAction::setProxyMode, &_onSetProxyMode)
        .on(SettingsAction::setAllowLanConnect, &_onSetAllowLanConnect)
        .on(SettingsAction::setAutoConnectOnOpen, &_onSetAutoConnectOnOpen)
        .on(SettingsAction::openOnStartShown, &_onOpenOnStartShown)
        .on(SettingsAction::onLongPressTitle, &_onLongPressTitle)
        .on(SettingsAction::onUpdateUi, &_onUpdateUi)
        .followSession(&SettingsState::session);
}
