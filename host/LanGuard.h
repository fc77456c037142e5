#pragma once

#include <QHostAddress>
#include <QList>
#include <QStringList>

/// What keeps "LAN access" from opening this machine: the address ranges a LAN peer may come
/// from, everything outside them (refused by the core), and the addresses that reach this
/// machine itself (never a destination through the proxy while LAN access is on).
namespace LanGuard {

/// Loopback, the private IPv4 ranges, link-local and the IPv6 unique-local and link-local ranges,
/// in CIDR form. The HTTP companion's permit-access lines name the same ranges.
QStringList lanSources();
/// Every address outside lanSources(), as the fewest CIDR blocks (IPv4 and IPv6).
QStringList outsideLanSources();
/// The unspecified and loopback ranges, followed by each of `interfaceAddresses` (scope dropped,
/// IPv4-mapped addresses as IPv4, each once).
QStringList thisMachine(const QList<QHostAddress> &interfaceAddresses);
/// thisMachine() for the interfaces this machine has now.
QStringList thisMachineNow();

} // namespace LanGuard
