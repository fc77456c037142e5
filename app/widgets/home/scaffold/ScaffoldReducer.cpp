/*
 * Reduces the scaffold's state: a tab press sets the shown tab, and a session change stores the
 * session and, outside a switch, sets the connect button's text and colour.
 */
#include "ScaffoldReducer.h"

#include "ScaffoldAction.h"
#include "common/Logger.h"

namespace {

const Logger &log() {
    return Logger::of(QStringLiteral("/home/scaffold/reducer"));
}

ScaffoldState _onPressTabButton(const ScaffoldState &state, const int &index) {
    log().log(QStringLiteral("pressTabButton: %1").arg(index));
    // Pressing the tab already shown returns the state as it is.
    if (index == state.currentTab)
        return state;
    ScaffoldState next = state;
    next.currentTab = index;
    return next;
}

ScaffoldState _onSessionChanged(const ScaffoldState &state, const SessionData &session) {
    ScaffoldState next = state;
    next.session = session;
    // Only changes of the switching flag are logged.
    if (session.switching != state.session.switching)
        log().log(QStringLiteral("switchingProxy: %1").arg(session.switching));
    // A switching connection keeps the button's earlier look; otherwise open gives the connected
    // look and any other state the idle one.
    if (session.connection() != Connection::switching) {
        const bool open = session.connection() == Connection::open;
        next.floatingButtonText = open ? ScaffoldState::connectedText : ScaffoldState::idleText;
        next.floatingButtonColor = open ? ScaffoldState::connectedColor : ScaffoldState::idleColor;
    }
    return next;
}

} // namespace

Reducer<ScaffoldState> buildScaffoldReducer() {
    return Reducer<ScaffoldState>()
        .on(ScaffoldAction::pressTabButton, &_onPressTabButton)
        .on(SessionAction::changed, &_onSessionChanged);
}
