#pragma once

#include <QVariantMap>
#include <optional>

/// Reads the service's answer envelope {code, message, data} the same way for every caller.
namespace Envelope {

/// The envelope's code. An integer (or a number without a fraction) is itself; a text of decimal
/// digits with an optional leading '-' is that integer, so a service that quotes its numbers still
/// reaches the account checks ("30012" is the abnormal account, not a success); a missing or null
/// code is 0, as every reader of the envelope has it. Anything else (a boolean, a fraction, other
/// text, a list or object, a number out of range) gives none: the answer cannot be read and is
/// refused like a body that is not JSON.
std::optional<qint64> code(const QVariantMap &envelope);

} // namespace Envelope
