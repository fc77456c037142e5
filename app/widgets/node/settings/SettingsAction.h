/*
 * Lists the settings page's actions and builds them with their payloads; the effect and reducer
 * dispatch on these values. setOpenOnStart carries the wish, and openOnStartShown carries what the
 * desktop reports after the attempt. onTapSubmitForcedApiUrl carries nothing, since the effect
 * reads the text from the field.
 */
#pragma once

#include "framework/Action.h"

#include <QString>

/// Payload of onUpdateUi: the system settings the page shows.
struct SystemSettingsShown {
    // True only when the stored value is true.
    bool developerOptions = false;
    QString forcedApiUrl;
};

enum class SettingsAction {
    setProxyMode,         // int
    setAllowLanConnect,   // bool
    setAutoConnectOnOpen, // bool
    setOpenOnStart,       // bool: asked for
    openOnStartShown,     // bool: what the desktop has now
    tapSetProxyToTelegram,
    tapCopyHttpProxies,
    onLongPressTitle,
    onPressEditForcedApiUrl,
    onTapSubmitForcedApiUrl,
    onUpdateUi, // SystemSettingsShown: the system settings as stored now
    openSubscribe,
    back,
};

struct SettingsActionCreator {
    // Each creator wraps its argument as the action's payload; the tap and press creators carry
    // none.
    static Action setProxyMode(int mode) { return Action(SettingsAction::setProxyMode, mode); }
    static Action setAllowLanConnect(bool on) { return Action(SettingsAction::setAllowLanConnect, on); }
    static Action setAutoConnectOnOpen(bool on) { return Action(SettingsAction::setAutoConnectOnOpen, on); }
    static Action setOpenOnStart(bool on) { return Action(SettingsAction::setOpenOnStart, on); }
    static Action openOnStartShown(bool on) { return Action(SettingsAction::openOnStartShown, on); }
    static Action tapSetProxyToTelegram() { return Action(SettingsAction::tapSetProxyToTelegram); }
    static Action tapCopyHttpProxies() { return Action(SettingsAction::tapCopyHttpProxies); }
    static Action onLongPressTitle() { return Action(SettingsAction::onLongPressTitle); }
    static Action onPressEditForcedApiUrl() { return Action(SettingsAction::onPressEditForcedApiUrl); }
    static Action onTapSubmitForcedApiUrl() { return Action(SettingsAction::onTapSubmitForcedApiUrl); }
    // Packs both values into one SystemSettingsShown so the page takes them together; the effect
    // fills it from the stored settings.
    static Action onUpdateUi(bool developerOptions, QString forcedApiUrl) {
        return Action(SettingsAction::onUpdateUi,
                      SystemSettingsShown{developerOptions, std::move(forcedApiUrl)});
    }
    static Action openSubscribe() { return Action(SettingsAction::openSubscribe); }
    static Action back() { return Action(SettingsAction::back); }
};
