#pragma once

#include "host/HostPaths.h"

#include <QObject>
#include <memory>

class ChannelThread;
class QtProxyChannel;
class ProxyChannel;

/// The host's launch work: the channel thread with its handler (which runs the init script and
/// registers the preference defaults before answering anything) and App's end of the channel.
/// Closing the last window does not end the program; the tray's exit item does.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(HostPaths paths, QObject *parent = nullptr);
    ~AppDelegate() override;

    /// Called once the application object exists.
    void applicationDidFinishLaunching();
    static bool applicationShouldTerminateAfterLastWindowClosed() { return false; }

    ProxyChannel *channel() const;

private:
    HostPaths m_paths;
    std::unique_ptr<ChannelThread> m_thread;
    std::unique_ptr<QtProxyChannel> m_channel;
};
