#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class Api;

/// The service's node calls: where they go and what their answers mean.
namespace NodeCalls {

/// POST "/user/node/on-connect": tells the service the user connected through a node. Silent.
QCoro::Task<bool> reportConnected(Api &api, qint64 nodeId);

/// The answer of a favourite press: the node's new mark and the global data it carries.
struct CollectResult {
    bool ok = false;
    bool isCollected = false;
    QString globalDataRaw; // the whole answer body, which is the global data
};
/// POST "/user/node/collect": flips the node's favourite mark; the service's message is a toast
/// shown for `toastMs`.
QCoro::Task<CollectResult> collect(Api &api, qint64 nodeId, int toastMs);

} // namespace NodeCalls
