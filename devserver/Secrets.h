#pragma once

#include <QByteArray>
#include <QString>

/// Password hashes and random secrets of the reference service (OpenSSL PBKDF2 and RAND_bytes).
namespace Secrets {

/// A stored password: "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
QString hashPassword(const QString &password, int iterations);
/// Checks a password against hashPassword's text in constant time; false for a malformed text.
bool verifyPassword(const QString &password, const QString &stored);
/// `bytes` random bytes as lower-case hex.
QString randomHex(int bytes);
/// A random text of `length` characters from `alphabet`, without modulo bias.
QString randomFrom(const QString &alphabet, int length);
/// Compares two texts in time independent of where they differ.
bool equalConstantTime(const QString &a, const QString &b);

} // namespace Secrets
