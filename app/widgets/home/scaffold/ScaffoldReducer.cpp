#include "ScaffoldReducer.h"

#include "ScaffoldAction.h"
#include "common/Logger.h"

namespace {

const Logger &log() {
    return Logger::of(QStringLiteral("/home/scaffold/reducer"));
}

ScaffoldState _onPressTabButton(const ScaffoldState &state, const int &index) {
    log().log(QStringLiteral("pressTabButton: %1").arg(index));
    if (index == state.currentTab)
        return state;
    ScaffoldState next = state;
    next.currentTab = index;
    return next;
}

ScaffoldState _onUpdateUI(const ScaffoldState &state) {
    ScaffoldState next = state;
    ++next.updateCount;
    return next;
}

} // namespace

Reducer<ScaffoldState> buildScaffoldReducer(std::function<bool()> vpnIsOpen) {
    return Reducer<ScaffoldState>()
        .on(ScaffoldAction::pressTabButton, &_onPressTabButton)
        .on(ScaffoldAction::updateUI, &_onUpdateUI)
        .onAction(ScaffoldAction::switchingProxy, [vpnIsOpen](const ScaffoldState &state, const Action &a) {
            const bool *switching = a.payload<bool>();
            if (!switching)
                return state;
            log().log(QStringLiteral("switchingProxy: %1").arg(*switching));
            ScaffoldState next = state;
            next.isSwitchingProxy = *switching;
            if (!*switching) {
                const bool open = vpnIsOpen && vpnIsOpen();
                next.floatingButtonText = open ? ScaffoldState::connectedText : ScaffoldState::idleText;
                next.floatingButtonColor = open ? ScaffoldState::connectedColor : ScaffoldState::idleColor;
            }
            return next;
        });
}
