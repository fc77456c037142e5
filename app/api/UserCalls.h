#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class Api;

/// The service's calls about the signed-in user's own activity.
namespace UserCalls {

/// The answer of the daily check-in.
struct CheckInResult {
    bool ok = false;
    QString message;       // what the user won (or did not)
    QString globalDataRaw; // the whole answer body, which is the global data
};
/// POST "/user/activity/check-in". A failure is the service's toast; success shows no toast.
QCoro::Task<CheckInResult> checkIn(Api &api);

} // namespace UserCalls
