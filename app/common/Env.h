#pragma once

#include "platform/Platform.h"

#include <functional>

class Broadcaster;
class Clock;
class Random;
class ToastService;
class DialogService;
class LoadingService;
class Settings;
class Session;
class Global;
class Api;
class CloudApi;
class ClientInfo;
class ProxyService;
class Network;
class DesktopTrayMenu;
class Navigator;
class ThemeManager;

/// The services a page may use, built once by the composition root (app/main/AppRoot)
/// and handed to every page; tests build their own with fakes. Nothing looks services up globally.
struct Env {
    Platform platform;
    Broadcaster *broadcaster = nullptr;
    Clock *clock = nullptr;
    Random *random = nullptr;
    ToastService *toast = nullptr;
    DialogService *dialogs = nullptr;
    LoadingService *loading = nullptr;
    Settings *settings = nullptr;
    Session *session = nullptr;
    Global *global = nullptr;
    Api *api = nullptr;
    CloudApi *cloudApi = nullptr;
    ClientInfo *clientInfo = nullptr;
    ProxyService *proxy = nullptr;
    Network *network = nullptr;
    DesktopTrayMenu *trayMenu = nullptr;
    Navigator *navigator = nullptr;
    ThemeManager *theme = nullptr;
    /// Ends the program (the abnormal-account dialog's "退出"); the root leaves the event loop.
    std::function<void()> quit;
};
