#include "NodeWorld.h"

#include "common/Settings.h"
#include "common/Tools.h"

#include <QCoreApplication>
#include <QTcpSocket>

namespace {
DevServerOptions serverOptions() {
    DevServerOptions o;
    o.passwordHashIterations = 1000;
    o.threads = 8;
    o.logRequests = false;
    o.nodeHost = QStringLiteral("127.0.0.1");
    o.nodePort = 9; // the demo nodes point at a closed loopback port unless a test says otherwise
    return o;
}
// start() returns once the port is bound, but the server loop runs a moment later, and a stop()
// in between is lost. One answered request proves the loop runs.
void awaitServing(int port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!socket.waitForConnected(10000))
        return;
    socket.write("GET /__ready HTTP/1.0\r\n\r\n");
    socket.waitForReadyRead(10000);
}
} // namespace

NodeWorld::NodeWorld()
    : env(world.env)
    , server(std::make_unique<DevServer>(serverOptions()))
    , info(world.env.platform,
           LinuxClientInfo::Options{.root = root.path(),
                                    .globalInitTime =
                                        [this] {
                                            return Tools::getIntValue(world.settings->getSystem(),
                                                                      {QStringLiteral("globalInitTime")});
                                        }})
    , global(world.env)
    , api(world.env)
    , cloud(world.env)
    , proxy(world.env)
    , network(world.random, &proxy) {
    server->start();
    awaitServing(server->port());
    // Failover may fall back to the built-in address: keep that on loopback too.
    env.platform.apiRootOverride = server->baseUrl();
    env.clientInfo = &info;
    env.global = &global;
    env.api = &api;
    env.cloudApi = &cloud;
    env.proxy = &proxy;
    channel.scriptedOnly = true;
    env.platform.proxyChannel = &channel;
    // The scripted host starts nothing: this machine's ports are not the test's to look at.
    proxy.setPortCheck([](int) { return true; });
    cloud.mirrorLocations.clear();
    global.setLocal(QStringLiteral("apiRootUrl"), server->baseUrl());
    scaffold = std::make_unique<RecordingPage>(world.env);
    scaffold->start();
}

NodeWorld::~NodeWorld() {
    scaffold->dispose();
    server->stop();
}

void NodeWorld::settle(int turns) {
    for (int i = 0; i < turns; ++i)
        QCoreApplication::processEvents();
}

bool NodeWorld::runUntil(const std::function<bool()> &done, int stepMs, int budgetMs) {
    for (int elapsed = 0; elapsed <= budgetMs; elapsed += stepMs) {
        // Real sockets answer on their own time: give them the loop before moving the clock.
        if (waitUntil(done, 20))
            return true;
        world.clock.advance(stepMs);
    }
    return done();
}

bool NodeWorld::refresh() {
    auto out = track(global.updateGlobalData(true, Global::UpdateOptions{.needDispatchCheckResult = false}));
    runUntil([&] { return out->done; });
    return out->value;
}
