#pragma once

#include "SettingsState.h"
#include "framework/Effect.h"

class ForcedApiUrlField;

/// The settings page's effects; the forced address dialog edits `field`, which the page owns.
Effect<SettingsState> buildSettingsEffect(ForcedApiUrlField *field);

namespace SettingsTexts {
/// "tg://socks?server=127.0.0.1&port=" + the SOCKS port.
QString telegramLink(int socks5Port);
/// The shell commands pointing a terminal at the local HTTP port (the SOCKS port − 1).
QString httpProxyCommands(int socks5Port);
} // namespace SettingsTexts
