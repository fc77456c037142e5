/*
 * Builds the splash reducer from followSession on the state's session field alone.
 */
#include "SplashReducer.h"

Reducer<SplashState> buildSplashReducer() {
    return Reducer<SplashState>().followSession(&SplashState::session);
}
