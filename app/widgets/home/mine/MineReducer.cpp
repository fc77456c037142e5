/*
 * Builds the mine reducer, with followSession on the session member.
 */
#include "MineReducer.h"

Reducer<MineState> buildMineReducer() {
    return Reducer<MineState>().followSession(&MineState::session);
}
