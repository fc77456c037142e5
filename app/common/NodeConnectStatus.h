#pragma once

#include <QString>
#include <optional>

/// Whether this account may use a node, as the service marks it in "connect_status".
namespace NodeConnectStatus {

inline constexpr const char *normal = "NORMAL";
inline constexpr const char *banNoTime = "BAN_NO_TIME";
inline constexpr const char *banLowLevel = "BAN_LOW_LEVEL";
inline constexpr const char *banFlowExhaust = "BAN_FLOW_EXHAUST";

/// The reason shown to the user; nullopt for a status this client does not know.
std::optional<QString> parseReason(const QString &status);

} // namespace NodeConnectStatus
