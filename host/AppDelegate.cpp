/*
 * Builds the proxy channel when launching finishes: a ChannelThread whose factory makes a
 * ProxyServiceHandler from the host paths, and a QtProxyChannel over that thread.
 */
#include "host/AppDelegate.h"

#include "host/ChannelThread.h"
#include "host/ProxyServiceHandler.h"
#include "host/QtProxyChannel.h"

#include <QGuiApplication>

AppDelegate::AppDelegate(HostPaths paths, QObject *parent)
    : QObject(parent)
    , m_paths(std::move(paths)) {}

AppDelegate::~AppDelegate() {
    // App's end goes first: no reply may reach it once the thread is gone.
    m_channel.reset();
    m_thread.reset();
}

void AppDelegate::applicationDidFinishLaunching() {
    QGuiApplication::setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
    const HostPaths paths = m_paths;
    m_thread = std::make_unique<ChannelThread>([paths] { return std::make_unique<ProxyServiceHandler>(paths); });
    m_channel = std::make_unique<QtProxyChannel>(*m_thread);
}

// Null until applicationDidFinishLaunching has run.
ProxyChannel *AppDelegate::channel() const {
    return m_channel.get();
}
