/*
 * Builds the switch page in bind mode by passing true; route parameters are ignored.
 */
#include "BindPage.h"

UserAccountBindPage::UserAccountBindPage(const Env &env, const RouteParams &)
    : UserAccountSwitchPage(env, true) {}
