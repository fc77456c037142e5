/*
 * Builds the switch page's reducer, which only follows the session.
 */
#include "SwitchReducer.h"

Reducer<SwitchState> buildSwitchReducer() {
    return Reducer<SwitchState>().followSession(&SwitchState::session);
}
