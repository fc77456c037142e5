#pragma once

#include "DevServer.h"
#include "api/Api.h"
#include "api/CloudApi.h"
#include "data/Global.h"
#include "api/LinuxClientInfo.h"
#include "proxy/Network.h"
#include "proxy/ProxyService.h"
#include "support/FakeProxyChannel.h"
#include "support/Recording.h"
#include "support/Tasks.h"
#include "support/TestWorld.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <memory>

/// The world of the node screens: fake platform services, the real service client talking to the
/// reference service in-process over HTTP, the proxy service over a scripted channel, the real
/// latency probe, and a stand-in scaffold that records what is broadcast.
struct NodeWorld {
    NodeWorld();
    ~NodeWorld();

    /// Fetches the global data once, as the start-up does; false when the service did not answer.
    bool refresh();
    /// Runs the event loop (real network) and the manual clock in small steps until `done()`.
    bool runUntil(const std::function<bool()> &done, int stepMs = 10, int budgetMs = 20000);
    /// Lets the node rows measure their latency. Off by default: a probe still connecting when the
    /// world ends would resume into a probe object that is gone, so tests that probe wait for them.
    void useProbes() { env.network = &network; }
    /// Lets queued work run without moving the clock.
    void settle(int turns = 20);
    /// Count of actions of that type the scaffold received.
    template <class E> int scaffoldGot(E type) const {
        int n = 0;
        for (const Action &a : scaffold->actions)
            n += a.is(type);
        return n;
    }
    template <class E> const Action *scaffoldLast(E type) const {
        for (auto it = scaffold->actions.rbegin(); it != scaffold->actions.rend(); ++it)
            if (it->is(type))
                return &*it;
        return nullptr;
    }

    QTemporaryDir root;
    TestWorld world;
    Env &env;
    std::unique_ptr<DevServer> server;
    LinuxClientInfo info;
    Global global;
    Api api;
    CloudApi cloud;
    FakeProxyChannel channel;
    ProxyService proxy;
    Network network;
    std::unique_ptr<RecordingPage> scaffold;
};
