#pragma once

#include "DevServer.h"

#include <memory>

/// The reference service for screen tests: quiet, quick password hashing, on a free loopback port.
/// Null when it could not start. (Header only: only tests that link the service include it.)
inline std::unique_ptr<DevServer> startTestService() {
    DevServerOptions options;
    options.logRequests = false;
    options.passwordHashIterations = 1000;
    auto server = std::make_unique<DevServer>(options);
    return server->start() ? std::move(server) : nullptr;
}
