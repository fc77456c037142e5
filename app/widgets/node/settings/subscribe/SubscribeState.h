#pragma once

#include "session/Session.h"

#include <QVariantList>

/// The subscription page ("/node/settings/subscribe"): the client groups, built from the session.
/// Each group: clientType, name, softwareList; each software entry: key, name, describe, url,
/// install and docUrl (texts; empty install: no one-key import, empty docUrl: no tutorial).
struct SubscribeState {
    QVariantList subscribeList;
    bool operator==(const SubscribeState &) const = default;
};
