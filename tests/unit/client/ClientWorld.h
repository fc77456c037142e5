#pragma once

#include "api/Api.h"
#include "api/CloudApi.h"
#include "data/Global.h"
#include "api/LinuxClientInfo.h"
#include "common/Settings.h"
#include "common/Tools.h"
#include "framework/PageBase.h"
#include "support/Recording.h"
#include "support/TestWorld.h"

#include <QTemporaryDir>
#include <vector>

/// A fresh test world plus the real service client: identity read from the fakes (and an empty
/// file-system root), Global, Api and CloudApi wired through the Env.
struct ClientWorld {
    ClientWorld()
        : info(world.env.platform,
               LinuxClientInfo::Options{.root = root.path(),
                                        .globalInitTime =
                                            [this] {
                                                return Tools::getIntValue(world.settings->getSystem(),
                                                                          {QStringLiteral("globalInitTime")});
                                            }})
        , global(world.env)
        , api(world.env)
        , cloud(world.env) {
        world.env.clientInfo = &info;
        world.env.global = &global;
        world.env.api = &api;
        world.env.cloudApi = &cloud;
        // No endpoint-list location outside this machine: tests name their own.
        cloud.mirrorLocations.clear();
        world.settings->setSystem(QStringLiteral("cloudApiUrl"), QString());
    }
    /// Points every request at `base` the way a stored address does.
    void useRoot(const QString &base) { global.setLocal(QStringLiteral("apiRootUrl"), base); }

    QTemporaryDir root;
    TestWorld world;
    LinuxClientInfo info;
    Global global;
    Api api;
    CloudApi cloud;
};
